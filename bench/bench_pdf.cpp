// The PDF report of a full "both" administration: the document alone, and the
// whole "Save as PDF..." command with its atomic write. Budget: under 20 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QWidget>

#include "core/questionnaire/item_bank.h"
#include "core/report/pdf_availability.h"
#include "core/report/report.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"
#include "gui/session/file_output.h"
#include "support/fake_dialogs.h"
#include "support/sample_session.h"

#ifdef ORVEL_WITH_PDF

namespace {

using namespace orvel;

// The record of a full session, as Save and the report take it.
SessionRecord full_record() {
    orvel::testing::FakeDialogs dialogs;
    QWidget root;
    OrvelApp app(&root, &dialogs);
    orvel::testing::fill_session(app);
    return app._collect_state();
}

void BM_report_document(benchmark::State& state) {
    const SessionRecord record = full_record();
    for (auto _ : state) {
        benchmark::DoNotOptimize(report_pdf(lay_out_report(record, FORM_A_QUESTIONS)));
    }
}
BENCHMARK(BM_report_document)->Unit(benchmark::kMillisecond);

void BM_save_as_pdf(benchmark::State& state) {
    QTemporaryDir dir;
    orvel::testing::FakeDialogs dialogs;
    dialogs.every_path = dir.filePath("report.pdf");
    QWidget root;
    OrvelApp app(&root, &dialogs);
    orvel::testing::fill_session(app);
    for (auto _ : state) {
        dialogs.clear();
        app.save_as_pdf();
        if (dialogs.failure_shown()) {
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
