// What a step of writing a file came to.
#pragma once

#include <string>
#include <utility>

namespace orvel {

// A step of writing a file either succeeded or failed for a reason that can be
// shown to the user as it is ("Permission denied", "This is a folder, not a
// file ..."). A failure always has a reason; success has none. Dropping a result
// would hide a failure, after which the file may not have been written at all.
class [[nodiscard]] WriteResult {
public:
    // Success.
    WriteResult() = default;
    // A failure for `reason`, which is never empty.
    static WriteResult failure(std::string reason) { return WriteResult(std::move(reason)); }

    bool ok() const { return reason_.empty(); }
    bool failed() const { return !reason_.empty(); }
    // Why the step failed; empty after success.
    const std::string& reason() const { return reason_; }

private:
    explicit WriteResult(std::string reason) : reason_(std::move(reason)) {}

    std::string reason_;
};

}  // namespace orvel
