#include "cli/ordered_runner.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace orvel::cli {
namespace {

// Tasks travel in chunks, so that the threads meet once per chunk rather than
// once per file: waking a thread costs more than scoring a small file. With few
// workers the chunks are larger, since each meeting then holds up a larger share
// of the work; with many they are smaller, so that the work still spreads evenly
// over the workers until the end. Not below 128: with a file scored in a few
// microseconds, many workers meeting for every 32 files queued for the lock.
constexpr std::size_t MOST_PER_CHUNK = 256;
constexpr std::size_t LEAST_PER_CHUNK = 128;

std::size_t chunk_for(unsigned jobs) {
    return std::clamp<std::size_t>(MOST_PER_CHUNK / jobs, LEAST_PER_CHUNK, MOST_PER_CHUNK);
}

// Tasks one after another, the texts of all of them in one buffer: a chunk is made
// and freed with a few allocations, not two for every file, and the workers that
// free chunks do not keep handing small blocks back to the producer's heap.
class Tasks {
public:
    void reserve(std::size_t count) {
        ends_.reserve(count);
        text_.reserve(count * TEXT_PER_TASK);
    }
    void add(const Task& task) {
        text_ += task.path;
        const std::size_t path_end = text_.size();
        if (!task.failure.empty()) text_ += task.failure;
        ends_.push_back({path_end, text_.size()});
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    Task operator[](std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1].second;
        const std::string_view text(text_);
        return {text.substr(start, ends_[i].first - start),
                text.substr(ends_[i].first, ends_[i].second - ends_[i].first)};
    }

private:
    // Room for a path of this length with no second allocation.
    static constexpr std::size_t TEXT_PER_TASK = 64;

    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> ends_;  // of each path and failure
};

struct Chunk {
    std::uint64_t sequence = 0;
    Tasks tasks;
};

class Run {
public:
    Run(unsigned jobs, std::size_t window, const RunSteps& steps)
        : chunk_(chunk_for(jobs)),
          window_((window + chunk_ - 1) / chunk_),
          ahead_(std::min<std::size_t>(window_, 2 * std::size_t{jobs})),
          steps_(steps),
          slots_(window_) {}

    // The producer's thread.
    void produce() {
        Tasks chunk;
        chunk.reserve(chunk_);
        auto push = [&](const Task& task) {
            chunk.add(task);
            return chunk.size() < chunk_ || hand_over(chunk);
        };
        try {
            steps_.produce(push);
        } catch (const std::exception& error) {
            // The files found so far are scored; the line says the rest are missing.
            const std::string reason = std::string("the search for files stopped: ") + error.what();
            chunk.add({"orvel-score", reason});
        }
        if (!chunk.empty()) hand_over(chunk);
        std::lock_guard lock(mutex_);
        all_found_ = true;
        work_ready_.notify_all();
        outcome_ready_.notify_one();
    }

    // A worker's thread.
    void work() {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(mutex_);
                work_ready_.wait(lock, [this] {
                    return stopped_ ||
                           (!waiting_.empty() &&
                            waiting_.front().sequence < delivered_ + window_) ||
                           (all_found_ && waiting_.empty());
                });
                if (stopped_ || waiting_.empty()) return;
                chunk = std::move(waiting_.front());
                waiting_.pop_front();
                space_.notify_one();
            }
            Outcome outcome;
            for (std::size_t i = 0; i < chunk.tasks.size(); ++i)
                steps_.work(chunk.tasks[i], outcome);
            std::lock_guard lock(mutex_);
            slots_[chunk.sequence % window_] = Slot{std::move(outcome), chunk.tasks.size()};
            if (chunk.sequence == delivered_) outcome_ready_.notify_one();
        }
    }

    // The calling thread: hands the outcomes on in order.
    bool deliver() {
        std::vector<Slot> ready;
        std::uint64_t done = 0;  // outcomes handed on
        for (;;) {
            bool finished = false;
            RunCounts counts;
            {
                std::unique_lock lock(mutex_);
                outcome_ready_.wait_for(lock, std::chrono::milliseconds(100), [this] {
                    return next_slot().has_value() || (all_found_ && delivered_ == chunks_);
                });
                const std::uint64_t before = delivered_;
                while (next_slot()) {
                    ready.push_back(std::move(*next_slot()));
                    next_slot().reset();
                    ++delivered_;
                }
                // The window moved on. Only workers that found the next chunk beyond
                // it wait for that; waking all of them at every delivery, when they
                // wait for the files to be found, cost more the more workers there were.
                if (delivered_ != before && !waiting_.empty() &&
                    waiting_.front().sequence >= before + window_) {
                    work_ready_.notify_all();
                }
                finished = all_found_ && delivered_ == chunks_;
                counts = {done, found_, all_found_};
            }
            for (Slot& slot : ready) {
                if (!steps_.deliver(std::move(slot.outcome))) {
                    stop();
                    return false;
                }
                counts.done += slot.tasks;
            }
            ready.clear();
            done = counts.done;
            if (steps_.tick) steps_.tick(counts);
            if (finished) return true;
        }
    }

    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        work_ready_.notify_all();
        space_.notify_all();
    }

private:
    bool hand_over(Tasks& tasks) {
        Tasks next;  // made before the lock is taken
        next.reserve(chunk_);
        {
            std::unique_lock lock(mutex_);
            space_.wait(lock, [this] { return stopped_ || waiting_.size() < ahead_; });
            if (stopped_) return false;
            found_ += tasks.size();
            waiting_.push_back({chunks_++, std::move(tasks)});
            work_ready_.notify_one();
        }
        tasks = std::move(next);
        return true;
    }

    struct Slot {
        Outcome outcome;
        std::size_t tasks = 0;
    };

    std::optional<Slot>& next_slot() { return slots_[delivered_ % window_]; }

    const std::size_t chunk_;   // tasks in a chunk
    const std::size_t window_;  // in chunks, taken and not yet handed on
    const std::size_t ahead_;   // in chunks, made and not yet taken
    const RunSteps& steps_;

    std::mutex mutex_;
    std::condition_variable work_ready_;     // workers wait for a chunk in the window
    std::condition_variable space_;          // the producer waits for room
    std::condition_variable outcome_ready_;  // the caller waits for the next outcomes
    std::deque<Chunk> waiting_;
    std::vector<std::optional<Slot>> slots_;
    std::uint64_t found_ = 0;      // tasks handed over
    std::uint64_t chunks_ = 0;     // chunks handed over
    std::uint64_t delivered_ = 0;  // chunks handed on
    bool all_found_ = false;
    bool stopped_ = false;
};

// Gives the calling thread a descriptor table of its own, a copy of the one it
// shared. Every open and close of a process takes the lock of its table, so
// workers that each open and close a file every few microseconds queued for that
// lock (a tenth of the time of 15 workers went to it); with tables of their own
// they do not meet there. Where the system refuses (a sandbox may), the table
// stays shared, which works the same, only slower.
void own_descriptor_table() { static_cast<void>(::unshare(CLONE_FILES)); }

}  // namespace

bool run_in_order(unsigned jobs, std::size_t window, const RunSteps& steps) {
    jobs = std::max(1u, jobs);
    Run run(jobs, std::max<std::size_t>(1, window), steps);
    std::thread producer([&run] { run.produce(); });  // nothing runs before it
    std::vector<std::thread> workers;
    workers.reserve(jobs);
    try {
        for (unsigned i = 0; i < jobs; ++i) {
            workers.emplace_back([&run] {
                own_descriptor_table();
                run.work();
            });
        }
    } catch (const std::system_error&) {
        // The system allows fewer threads than there are jobs: the workers that
        // started do the work; without any, the run ends before anything is taken.
        if (workers.empty()) {
            run.stop();
            producer.join();
            throw;
        }
    }
    const bool completed = run.deliver();
    run.stop();
    producer.join();
    for (std::thread& worker : workers) worker.join();
    return completed;
}

}  // namespace orvel::cli
