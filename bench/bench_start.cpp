// Start-up as a whole process under the display server: from the exec of the
// program until its main window is mapped, less the splash window's second,
// beside a bare Qt program that maps a window with a four-tab QTabWidget.
#include <string>

#include "bench/rows.h"
#include "bench/start_watch.h"
#include "core/questionnaire/constants.h"
#include "gui/app/splash.h"

namespace orvel::bench {
namespace {

constexpr int TIMEOUT_MS = 20000;

ORVEL_ROW(start_up, {
                        .what = "start-up: exec to main window mapped, less the splash's 1000 ms",
                        .runs = 21,
                        .budgets = {max_ratio("bare Qt window, exec to mapped", 1.1)},
                        .make =
                            [] {
                                Side figure{"ORVEL", [] {
                                                const double ms = exec_to_mapped_ms(
                                                    ORVEL_PROGRAM, std::string(APP_NAME),
                                                    TIMEOUT_MS);
                                                return ms - SPLASH_MILLISECONDS;
                                            }};
                                Side bare{"bare Qt window, exec to mapped", [] {
                                              return exec_to_mapped_ms(
                                                  ORVEL_BARE_WINDOW, "Bare Qt window", TIMEOUT_MS);
                                          }};
                                return Pairing{figure, {bare}};
                            },
                    });

}  // namespace
}  // namespace orvel::bench
