// Running the event loop until the frame is on the screen.
#pragma once

namespace orvel::bench {

// Processes every pending event until a pass delivers no paint (nor a layout
// request, geometry change, update request or queued call, which lead to one in the
// next pass), then syncs with the display server, and goes on while the answer
// brings more: when it returns, the frame is painted and the server has drawn it.
void run_until_painted();

// Milliseconds since an arbitrary fixed point, steady.
double now_ms();

}  // namespace orvel::bench
