#include "session/pdf_writer.h"

namespace orvel {}  // namespace orvel
