// The page font sizes for a window size.
#pragma once

namespace orvel {}  // namespace orvel
