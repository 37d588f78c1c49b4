#include "session/report.h"

namespace orvel {}  // namespace orvel
