// The PDF writer: text lines in the standard font Helvetica on US Letter pages.
#pragma once

namespace orvel {}  // namespace orvel
