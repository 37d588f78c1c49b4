// The session file's text: written from a session record, read and checked back.
#pragma once

namespace orvel {}  // namespace orvel
