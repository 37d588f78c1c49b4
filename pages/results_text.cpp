#include "pages/results_text.h"

namespace orvel {}  // namespace orvel
