// Runs the work on many threads and hands the results on in the order of the
// tasks, holding only a bounded window of tasks and results at any time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvel::cli {

// A session file to score, or a path that could not be searched (`failure` says
// why). Its texts are the run's, and last while the task is worked on.
struct Task {
    std::string_view path;
    std::string_view failure;
};

// What a run of consecutive tasks gave: their records of the table one after
// another, and their lines for standard error.
struct Outcome {
    std::string records;
    std::string messages;
    std::uint64_t refused = 0;  // tasks that gave a line and no record
};

struct RunCounts {
    std::uint64_t done = 0;   // outcomes handed on
    std::uint64_t found = 0;  // tasks made so far
    bool all_found = false;   // the producer has finished
};

struct RunSteps {
    // Makes the tasks, on a thread of its own, through `push`, which keeps a copy
    // of each; push returns false once the run stops, and the producer should then
    // return.
    std::function<void(const std::function<bool(const Task&)>& push)> produce;
    // Adds a task's record or line to `into`, on one of the worker threads. It
    // turns every failure of the task into its line and does not throw.
    std::function<void(const Task&, Outcome& into)> work;
    // Takes the outcomes in the order of the tasks, on the calling thread;
    // returns false to stop the run.
    std::function<bool(Outcome&&)> deliver;
    // Called on the calling thread between deliveries and at least every 100 ms.
    std::function<void(const RunCounts&)> tick;
};

// `jobs` workers, and at most `window` tasks taken ahead of the next outcome to
// hand on, plus a few made and waiting. Returns false when deliver stopped it.
// Where the system starts fewer threads, the run goes on with the workers that
// started; it throws std::system_error when not even the producer and one worker
// could be started, before any task is worked on.
bool run_in_order(unsigned jobs, std::size_t window, const RunSteps& steps);

}  // namespace orvel::cli
