// The PDF report of a full "both" administration: the document alone, and the
// whole "Save as PDF..." command with its atomic write. Budget: under 20 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QWidget>

#include "bench/bench_support.h"
#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"
#include "core/report/pdf_availability.h"
#include "core/report/report.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"
#include "gui/session/file_output.h"

#ifdef ORVEL_WITH_PDF

namespace {

using namespace orvel;

SessionRecord full_record() {
    SessionRecord r;
    r.app_name = std::string(APP_NAME);
    r.publisher = std::string(APP_PUBLISHER);
    r.patient = {"Ana", "Moreau", "12/20/2026", "03/04/1950", "76", "female", "Dr. Osei"};
    r.config = {"A", "paged", "both"};
    r.responses_unaided = std::vector<std::string>(18, "C");
    r.responses_aided = std::vector<std::string>(18, "F");
    r.scores = {ScoreValue::real(75.0), ScoreValue::real(12.0), ScoreValue::real(63.0)};
    return r;
}

void BM_report_document(benchmark::State& state) {
    const SessionRecord record = full_record();
    for (auto _ : state) {
        const auto pages = lay_out_pages(report_lines(record, FORM_A_QUESTIONS));
        benchmark::DoNotOptimize(report_pdf(pages));
    }
}
BENCHMARK(BM_report_document)->Unit(benchmark::kMillisecond);

void BM_save_as_pdf(benchmark::State& state) {
    QTemporaryDir dir;
    orvel::bench::BenchDialogs dialogs;
    dialogs.path = dir.filePath("report.pdf");
    QWidget root;
    OrvelApp app(&root, &dialogs);
    app.var_form.set("A");
    app.var_layout.set("paged");
    app.var_test_type.set("both");
    app.var_last_name.set("Moreau");
    app.responses_unaided = Answers(18, "C");
    app.responses_aided = Answers(18, "F");
    for (auto _ : state) {
        app.save_as_pdf();
        if (dialogs.last_title != "Saved") {
            state.SkipWithError("the report was not saved");
            break;
        }
    }
}
BENCHMARK(BM_save_as_pdf)->Unit(benchmark::kMillisecond);

// The file work alone: as many bytes as a full report, written through a temporary
// file and renamed over the earlier one.
void BM_reference_save_as_pdf(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string bytes(8000, 'x');
    const QString path = dir.filePath("reference.pdf");
    for (auto _ : state) benchmark::DoNotOptimize(orvel::write_atomically(path, bytes));
}
BENCHMARK(BM_reference_save_as_pdf)->Unit(benchmark::kMillisecond);

}  // namespace

#endif  // ORVEL_WITH_PDF
