// Whether the table's file would replace one of the files it is made from.
#pragma once

#include <string>
#include <vector>

namespace orvel::cli {

// Why `output` (-o) must not be written, or an empty string: it is the same file
// (same device and inode) as an input, or it lies inside a folder given as an
// input, at any depth. Links are followed as the table's writer follows them.
std::string output_overlaps_inputs(const std::string& output,
                                   const std::vector<std::string>& inputs);

}  // namespace orvel::cli
