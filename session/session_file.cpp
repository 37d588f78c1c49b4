#include "session/session_file.h"

namespace orvel {}  // namespace orvel
