// Runs the benchmarks headless (the offscreen platform unless another is asked
// for) and ends with a summary: every figure beside its reference from the same
// run, their ratio, and the budget where the program has one.
//
// A benchmark BM_<name> is paired with BM_reference_<name> when both exist.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Budgets in milliseconds.
const std::map<std::string, double> BUDGETS_MS = {
    {"BM_all_items_page", 16.0},    {"BM_rescale_to_twice_the_start_size", 16.0},
    {"BM_save_session", 2.0},       {"BM_open_session", 2.0},
    {"BM_save_as_pdf", 20.0},       {"BM_read_hostile_file", 50.0},
    {"BM_open_hostile_file", 50.0},
};

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the benchmark; without, the run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = run.run_name.function_name;
            const double ms = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (real_ms_.count(name) == 0) order_.push_back(name);
            real_ms_[name] = ms;
        }
    }

    void print_summary() const {
        std::printf("\n%-48s %12s %12s %8s %10s\n", "figure", "ms", "reference", "ratio", "budget");
        for (const std::string& name : order_) {
            if (name.rfind("BM_reference_", 0) == 0) continue;
            const double ms = real_ms_.at(name);
            std::printf("%-48s %12.3f", name.c_str(), ms);
            const auto reference = real_ms_.find("BM_reference_" + name.substr(3));
            if (reference != real_ms_.end()) {
                std::printf(" %12.3f %7.1fx", reference->second, ms / reference->second);
            } else {
                std::printf(" %12s %8s", "-", "-");
            }
            // A family of benchmarks (BM_name/case) shares its budget.
            auto budget = BUDGETS_MS.find(name);
            if (budget == BUDGETS_MS.end()) {
                budget = BUDGETS_MS.find(name.substr(0, name.find('/')));
            }
            if (budget != BUDGETS_MS.end()) {
                std::printf(" %7.0f ms%s", budget->second, ms > budget->second ? "  OVER" : "");
            }
            std::printf("\n");
        }
    }

private:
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
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quiet_platform_notes);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
