// Rows of the summary: a figure of the program beside one or more references,
// measured in the same run and alternating, one run of each in turn, so that a
// change of the machine's pace touches both alike.
//
// A row is a Google Benchmark benchmark of its own (so --benchmark_filter picks it)
// that makes `runs` runs of the figure and of every reference after one warm-up
// run of each; the summary gives the medians, their ratios and the budgets.
//
// Adding a row:
//   ORVEL_ROW(entering_items_all, {
//       .what = "entering Items, all items, \"both\", until painted",
//       .runs = 15,
//       .budgets = {max_value(16), faster_than("Tk", 5)},
//       .make = [] { ... return Pairing{figure, {reference, ...}}; },
//   });
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvel::bench {

// One run: returns the value it measured (in the row's unit), or FAILED when it
// could not measure, which ends the row with that side's name as its error.
using Run = std::function<double()>;
inline constexpr double FAILED = std::numeric_limits<double>::quiet_NaN();

struct Side {
    std::string what;  // as the summary names it
    Run run;
};

// What a row makes for its runs: the figure and its references, with whatever they
// need kept alive in `keep` until the row ends.
struct Pairing {
    Pairing(Side figure_side, std::vector<Side> reference_sides, std::shared_ptr<void> kept = {})
        : figure(std::move(figure_side)),
          references(std::move(reference_sides)),
          keep(std::move(kept)) {}
    Side figure;
    std::vector<Side> references;
    std::shared_ptr<void> keep;
};

// A limit on the figure: its value at most `value` (when `reference` is empty), or
// its ratio to the named reference at most `ratio`.
struct Budget {
    double value = 0;
    std::string reference;
    double ratio = 0;
};
inline Budget max_value(double value) { return {value, {}, 0}; }
inline Budget max_ratio(const std::string& reference, double ratio) {
    return {0, reference, ratio};
}
// At least `times` times faster than the named reference.
inline Budget faster_than(const std::string& reference, double times) {
    return {0, reference, 1.0 / times};
}

struct Row {
    std::string what;         // what the figure measures, as the summary says it
    std::string unit = "ms";  // of every value of the row
    int runs = 15;            // of the figure and of each reference
    bool warm_up = true;      // one run of each side first, not counted
    std::vector<Budget> budgets;
    std::string note;  // printed under the summary, when there is one
    std::function<Pairing()> make;
};

// Registers the row as the benchmark BM_<id>.
bool add_row(const std::string& id, Row row);

// GCC 12 asks for every member of a designated initializer; the defaults serve.
#define ORVEL_ROW(id, ...)                                                     \
    _Pragma("GCC diagnostic push")                                             \
        _Pragma("GCC diagnostic ignored \"-Wmissing-field-initializers\"")     \
            [[maybe_unused]] const bool orvel_row_##id =                       \
                ::orvel::bench::add_row(#id, ::orvel::bench::Row __VA_ARGS__); \
    _Pragma("GCC diagnostic pop")

// The summary of one benchmark run, printed by main when every benchmark has run.
struct Measured {
    const Row* row = nullptr;
    std::vector<double> figure;
    std::vector<std::string> reference_names;
    std::vector<std::vector<double>> references;
    std::string error;
};
const Measured* measured(const std::string& benchmark_name);

// The median of `values` (0 for none).
double median(std::vector<double> values);

}  // namespace orvel::bench
