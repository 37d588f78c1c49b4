#include "pages/dob_rules.h"

namespace orvel {}  // namespace orvel
