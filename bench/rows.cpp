#include "bench/rows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace orvel::bench {
namespace {

// Rows are registered during static initialisation, so the tables are made on
// first use; a deque keeps each row where it is while others are added.
std::deque<Row>& rows() {
    static std::deque<Row> all;
    return all;
}

std::map<std::string, Measured>& results() {
    static std::map<std::string, Measured> all;
    return all;
}

void run_row(benchmark::State& state, const std::string& name, const Row& row) {
    Measured& m = results()[name];
    m = Measured{&row, {}, {}, {}, {}};
    Pairing pairing = row.make();
    for (const Side& reference : pairing.references) m.reference_names.push_back(reference.what);
    m.references.resize(pairing.references.size());

    // One warm-up run of each side, then the runs in turn.
    auto run = [&](const Side& side, std::vector<double>* into) {
        const double value = side.run();
        if (std::isnan(value) && m.error.empty()) m.error = side.what + ": could not measure";
        if (into != nullptr && !std::isnan(value)) into->push_back(value);
        return value;
    };
    if (row.warm_up) {
        run(pairing.figure, nullptr);
        for (const Side& reference : pairing.references) run(reference, nullptr);
    }
    for (auto _ : state) {
        const double value = run(pairing.figure, &m.figure);
        for (std::size_t i = 0; i < pairing.references.size(); ++i) {
            run(pairing.references[i], &m.references[i]);
        }
        if (!m.error.empty()) {
            state.SkipWithError(m.error.c_str());
            break;
        }
        // The console shows the figure; in ms rows as time, otherwise as a counter.
        state.SetIterationTime(row.unit == "ms" ? value / 1000.0 : 0.0);
    }
    if (row.unit != "ms") state.counters[row.unit] = median(m.figure);
}

}  // namespace

bool add_row(const std::string& id, Row row) {
    rows().push_back(std::move(row));
    const Row& stored = rows().back();
    const std::string name = "BM_" + id;
    benchmark::RegisterBenchmark(
        name.c_str(), [name, &stored](benchmark::State& state) { run_row(state, name, stored); })
        ->Iterations(stored.runs)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}

const Measured* measured(const std::string& benchmark_name) {
    const auto found = results().find(benchmark_name);
    return found == results().end() ? nullptr : &found->second;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace orvel::bench
