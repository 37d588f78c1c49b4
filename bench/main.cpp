// Runs the benchmarks and ends with a summary: every figure beside its references
// from the same run, their ratio, and the budget where the program has one.
//
// The GUI figures paint for real only on a display: with DISPLAY set the xcb
// platform is used (scripts/bench.sh starts an Xvfb of its own when there is no
// display); without one the offscreen platform, whose paints reach no server.
//
// Two kinds of entries: the rows of bench/rows.h, which alternate a figure with its
// references run by run and carry their budgets; and plain Google Benchmark
// functions BM_<name>, each paired with BM_reference_<name> when that exists and
// given its budget in BUDGETS_MS below (a family BM_<name>/<case> shares one).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/rows.h"

namespace {

using orvel::bench::Budget;
using orvel::bench::Measured;
using orvel::bench::median;

// Budgets of the plain benchmarks, in milliseconds.
const std::map<std::string, double> BUDGETS_MS = {
    {"BM_read_hostile_file", 50.0},
    {"BM_open_hostile_file", 50.0},
};

std::string format_value(double value, const std::string& unit) {
    char text[64];
    const int decimals = unit != "ms" ? 0 : value < 0.1 ? 4 : value < 10 ? 2 : 1;
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit.c_str());
    return text;
}

std::string format_ratio(double ratio) {
    char text[64];
    std::snprintf(text, sizeof text, ratio < 0.1 ? "%.3fx" : "%.2fx", ratio);
    return text;
}

struct Line {
    std::string figure, value, reference, reference_value, ratio, budget;
};

void print_table(const std::vector<Line>& lines) {
    std::printf("\n| figure | value | reference | value | ratio | budget |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Line& l : lines) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", l.figure.c_str(), l.value.c_str(),
                    l.reference.c_str(), l.reference_value.c_str(), l.ratio.c_str(),
                    l.budget.c_str());
    }
}

// The lines of one row: the figure with its first reference, then one line for each
// further reference. A ratio budget stands on its reference's line.
void add_row_lines(const Measured& m, std::vector<Line>& lines, std::vector<std::string>& notes) {
    const orvel::bench::Row& row = *m.row;
    const double value = median(m.figure);
    const std::size_t first = lines.size();
    lines.push_back({row.what,
                     m.error.empty() ? format_value(value, row.unit) : "FAILED: " + m.error, "", "",
                     "", ""});
    for (std::size_t i = 0; i < m.references.size(); ++i) {
        if (i > 0) lines.push_back({"", "", "", "", "", ""});
        Line& line = lines.back();
        const double reference = median(m.references[i]);
        line.reference = m.reference_names[i];
        line.reference_value = format_value(reference, row.unit);
        line.ratio = reference > 0 ? format_ratio(value / reference) : "-";
        for (const Budget& b : row.budgets) {
            if (b.reference != m.reference_names[i]) continue;
            const bool over = !(reference > 0) || value / reference > b.ratio;
            char text[64];
            if (b.ratio < 1) {
                std::snprintf(text, sizeof text, "at least %gx faster", 1 / b.ratio);
            } else {
                std::snprintf(text, sizeof text, "at most %gx", b.ratio);
            }
            line.budget = std::string(text) + (over ? " OVER" : "");
        }
    }
    for (const Budget& b : row.budgets) {
        if (!b.reference.empty()) continue;
        std::string& budget = lines[first].budget;
        const std::string text =
            "< " + format_value(b.value, row.unit) + (value >= b.value ? " OVER" : "");
        budget = budget.empty() ? text : text + "; " + budget;
    }
    if (!row.note.empty()) notes.push_back(row.what + ": " + row.note + ".");
}

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the benchmark; without, the run.
            const bool is_median =
                run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !is_median) continue;
            const std::string name = run.run_name.function_name +
                                     (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const double ms = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (real_ms_.count(name) == 0) order_.push_back(name);
            real_ms_[name] = ms;
        }
    }

    // Prints the table, and the rows over their budget once more at its end; returns
    // how many there are.
    int print_summary() const {
        std::vector<Line> lines;
        std::vector<std::string> notes;
        for (const std::string& name : order_) {
            if (name.rfind("BM_reference_", 0) == 0) continue;
            if (const Measured* m = orvel::bench::measured(name)) {
                add_row_lines(*m, lines, notes);
            } else {
                lines.push_back(plain_line(name));
            }
        }
        print_table(lines);
        for (const std::string& note : notes) std::printf("\n%s\n", note.c_str());

        std::vector<Line> over;
        std::string figure;
        for (const Line& line : lines) {
            if (!line.figure.empty()) figure = line.figure;
            const bool failed = line.value.rfind("FAILED", 0) == 0;
            if (line.budget.find("OVER") == std::string::npos && !failed) continue;
            over.push_back(line);
            over.back().figure = figure;
        }
        if (!over.empty()) {
            std::printf("\n%zu row(s) OVER their budget or FAILED:\n", over.size());
            print_table(over);
        }
        return static_cast<int>(over.size());
    }

private:
    Line plain_line(const std::string& name) const {
        const double ms = real_ms_.at(name);
        Line line{name.substr(3), format_value(ms, "ms"), "", "", "", ""};
        const auto reference = real_ms_.find("BM_reference_" + name.substr(3));
        if (reference != real_ms_.end()) {
            line.reference = reference->first.substr(3);
            line.reference_value = format_value(reference->second, "ms");
            line.ratio = format_ratio(ms / reference->second);
        }
        auto budget = BUDGETS_MS.find(name);
        if (budget == BUDGETS_MS.end()) budget = BUDGETS_MS.find(name.substr(0, name.find('/')));
        if (budget != BUDGETS_MS.end()) {
            line.budget =
                "< " + format_value(budget->second, "ms") + (ms > budget->second ? " OVER" : "");
        }
        return line;
    }

    std::vector<std::string> order_;
    std::map<std::string, double> real_ms_;
};

// The offscreen platform says for every dialog that it cannot pass on size hints;
// that says nothing about the program.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("propagateSizeHints")) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        const bool display = std::getenv("DISPLAY") != nullptr;
        setenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen", 1);
        if (!display) {
            std::fprintf(stderr,
                         "No display: the GUI figures run offscreen and paint for no server; "
                         "scripts/bench.sh starts an Xvfb.\n");
        }
    }
    qInstallMessageHandler(quiet_platform_notes);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int over = reporter.print_summary();
    benchmark::Shutdown();
    return over > 0 ? 1 : 0;
}
