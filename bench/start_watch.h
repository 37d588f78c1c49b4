// Start-up as a whole process, watched from outside on the X display.
#pragma once

#include <string>

namespace orvel::bench {

// Starts `program` and returns the milliseconds from just before its exec to the
// moment the display server maps its top-level window titled `title`; then ends
// the program. FAILED (not a number) when no display can be reached or no such
// window is mapped within `timeout_ms`.
double exec_to_mapped_ms(const std::string& program, const std::string& title, int timeout_ms);

}  // namespace orvel::bench
