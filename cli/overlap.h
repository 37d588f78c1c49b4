// Whether the table's file would replace one of the files it is made from.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvel::cli {

// Whether the table's file may be written without harming an input: it may, or
// it overlaps one, for a reason that names the input and says what to do.
class [[nodiscard]] OverlapCheck {
public:
    // The file overlaps no input.
    OverlapCheck() = default;
    // It overlaps one, for `reason`, which is never empty.
    static OverlapCheck overlap(std::string reason) { return OverlapCheck(std::move(reason)); }

    bool overlaps() const { return !reason_.empty(); }
    // Why the file must not be written; empty when it overlaps nothing.
    const std::string& reason() const { return reason_; }

private:
    explicit OverlapCheck(std::string reason) : reason_(std::move(reason)) {}

    std::string reason_;
};

// Whether `output` (-o) overlaps an input, so that it must not be written: it is
// the same file (same device and inode) as an input, or it lies inside a folder
// given as an input, at any depth. Links are followed as the table's writer
// follows them.
OverlapCheck output_overlaps_inputs(const std::string& output,
                                    const std::vector<std::string>& inputs);

}  // namespace orvel::cli
