#include "app/font_sizes.h"

namespace orvel {}  // namespace orvel
