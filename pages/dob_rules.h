// The date-of-birth text the program accepts, and the age in whole years.
#pragma once

namespace orvel {}  // namespace orvel
