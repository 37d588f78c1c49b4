#include "cli/ordered_runner.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvel::cli {
namespace {

class Run {
public:
    Run(std::size_t window, const RunSteps& steps)
        : window_(window), steps_(steps), slots_(window) {}

    // The producer's thread.
    void produce() {
        try {
            steps_.produce([this](Task&& task) { return push(std::move(task)); });
        } catch (const std::exception& error) {
            // The files found so far are scored; the rest are said to be missing.
            try {
                push({"orvel-score", std::string("the search for files stopped: ") + error.what()});
            } catch (...) {
            }
        }
        std::lock_guard lock(mutex_);
        all_found_ = true;
        work_ready_.notify_all();
        outcome_ready_.notify_one();
    }

    // A worker's thread.
    void work() {
        for (;;) {
            Task task;
            std::uint64_t sequence = 0;
            {
                std::unique_lock lock(mutex_);
                work_ready_.wait(lock, [this] {
                    return stopped_ || (!waiting_.empty() && taken_ < delivered_ + window_) ||
                           (all_found_ && waiting_.empty());
                });
                if (stopped_ || waiting_.empty()) return;
                task = std::move(waiting_.front());
                waiting_.pop_front();
                sequence = taken_++;
                space_.notify_one();
            }
            Outcome outcome = outcome_of(task);
            std::lock_guard lock(mutex_);
            Slot& slot = slots_[sequence % window_];
            slot.outcome = std::move(outcome);
            if (sequence == delivered_) outcome_ready_.notify_one();
        }
    }

    // The calling thread: hands the outcomes on in order.
    bool deliver() {
        std::vector<Outcome> ready;
        for (;;) {
            bool finished = false;
            RunCounts counts;
            {
                std::unique_lock lock(mutex_);
                outcome_ready_.wait_for(lock, std::chrono::milliseconds(100), [this] {
                    return next_slot().outcome.has_value() || (all_found_ && delivered_ == found_);
                });
                while (next_slot().outcome) {
                    ready.push_back(std::move(*next_slot().outcome));
                    next_slot().outcome.reset();
                    ++delivered_;
                }
                if (!ready.empty()) work_ready_.notify_all();  // the window moved on
                finished = all_found_ && delivered_ == found_;
                counts = {delivered_ - ready.size(), found_, all_found_};
            }
            for (Outcome& outcome : ready) {
                if (!steps_.deliver(std::move(outcome))) {
                    stop();
                    return false;
                }
                ++counts.done;
            }
            ready.clear();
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
    struct Slot {
        std::optional<Outcome> outcome;
    };

    bool push(Task&& task) {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [this] { return stopped_ || waiting_.size() < window_; });
        if (stopped_) return false;
        waiting_.push_back(std::move(task));
        ++found_;
        work_ready_.notify_one();
        return true;
    }

    Outcome outcome_of(const Task& task) {
        try {
            return steps_.work(task);
        } catch (const std::exception& error) {
            return {{}, task.path + ": " + error.what() + "\n"};
        } catch (...) {
            return {{}, task.path + ": could not be scored\n"};
        }
    }

    Slot& next_slot() { return slots_[delivered_ % window_]; }

    const std::size_t window_;
    const RunSteps& steps_;

    std::mutex mutex_;
    std::condition_variable work_ready_;     // workers wait for a task in the window
    std::condition_variable space_;          // the producer waits for room
    std::condition_variable outcome_ready_;  // the caller waits for the next outcome
    std::deque<Task> waiting_;
    std::vector<Slot> slots_;
    std::uint64_t found_ = 0;      // tasks pushed
    std::uint64_t taken_ = 0;      // tasks taken by workers
    std::uint64_t delivered_ = 0;  // outcomes handed on
    bool all_found_ = false;
    bool stopped_ = false;
};

}  // namespace

bool run_in_order(unsigned jobs, std::size_t window, const RunSteps& steps) {
    Run run(window < 1 ? 1 : window, steps);
    std::thread producer([&run] { run.produce(); });
    std::vector<std::thread> workers;
    workers.reserve(jobs);
    for (unsigned i = 0; i < (jobs < 1 ? 1 : jobs); ++i)
        workers.emplace_back([&run] { run.work(); });
    const bool completed = run.deliver();
    run.stop();
    producer.join();
    for (std::thread& worker : workers) worker.join();
    return completed;
}

}  // namespace orvel::cli
