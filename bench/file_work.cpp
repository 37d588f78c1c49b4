/*
 * Times one atomic write per run, giving FAILED in place of milliseconds when the write fails.
 */
#include "bench/file_work.h"

#include <utility>

#include "bench/painted.h"
#include "gui/session/file_output.h"

namespace orvel::bench {

Side written_atomically(const std::string& what, const QString& path, std::string bytes) {
    // The closure owns path and bytes, since it outlives this call.
    return {what, [path, bytes = std::move(bytes)] {
                const double start = now_ms();
                const bool failed = write_atomically(path, bytes).failed();
                return failed ? FAILED : now_ms() - start;
            }};
}

}  // namespace orvel::bench
