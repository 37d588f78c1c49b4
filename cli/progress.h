// The progress line on standard error: "Scored 12,345 of 100,000 files (3 refused)",
// rewritten in place. Shown only when standard error is a terminal, and only once
// the run has taken longer than a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "cli/ordered_runner.h"

namespace orvel::cli {

class Progress {
public:
    using Clock = std::chrono::steady_clock;

    // `shown` is whether standard error is a terminal.
    explicit Progress(bool shown, Clock::time_point start = Clock::now());

    void note_refused(std::uint64_t count) { refused_ += count; }
    std::uint64_t refused() const { return refused_; }

    // Rewrites the line, at most ten times a second.
    void update(const RunCounts& counts);
    // Clears the line before another line is written to standard error.
    void clear();
    // Leaves the last count on its line, when the line was shown.
    void finish(const RunCounts& counts);

private:
    void draw(const RunCounts& counts);

    bool shown_;
    Clock::time_point start_;
    Clock::time_point drawn_at_{};
    std::size_t width_ = 0;  // of the line on the terminal, 0 when none is shown
    bool ever_shown_ = false;
    std::uint64_t refused_ = 0;
};

// "Scored 12,345 of 100,000 files (3 refused)"; while files are still being found,
// "Scored 12,345 of 45,000 files found so far (3 refused)".
std::string progress_text(const RunCounts& counts, std::uint64_t refused);

// 100000 as "100,000".
std::string grouped(std::uint64_t number);

}  // namespace orvel::cli
