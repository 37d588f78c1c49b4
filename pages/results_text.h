// The texts of the Results page's value and interpretation lines.
#pragma once

namespace orvel {}  // namespace orvel
