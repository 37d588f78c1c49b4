// The lines of the PDF report and where each is drawn.
#pragma once

namespace orvel {}  // namespace orvel
