// The PDF report of a full "both" administration: the document alone, and the
// whole "Save as PDF..." command beside writing the report's own bytes atomically.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "bench/file_work.h"
#include "bench/painted.h"
#include "bench/rows.h"
#include "core/questionnaire/item_bank.h"
#include "core/report/report.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"
#include "support/fake_dialogs.h"
#include "support/sample_session.h"

#ifdef ORVEL_WITH_PDF

namespace orvel::bench {
namespace {

struct FullSession {
    QTemporaryDir dir;
    orvel::testing::FakeDialogs dialogs;
    QWidget root;
    OrvelApp app{&root, &dialogs};
    FullSession() {
        dialogs.every_path = dir.filePath("report.pdf");
        orvel::testing::fill_session(app);
    }
    std::string report_bytes() const {
        return report_pdf(lay_out_report(app._collect_state(), FORM_A_QUESTIONS));
    }
};

void BM_report_document(benchmark::State& state) {
    const FullSession session;
    const SessionRecord record = session.app._collect_state();
    for (auto _ : state) {
        benchmark::DoNotOptimize(report_pdf(lay_out_report(record, FORM_A_QUESTIONS)));
    }
}
BENCHMARK(BM_report_document)->Unit(benchmark::kMillisecond);

ORVEL_ROW(save_as_pdf,
          {
              .what = "Save as PDF, full report",
              .runs = 201,
              .budgets = {max_value(20)},
              .make =
                  [] {
                      auto session = std::make_shared<FullSession>();
                      const std::string bytes = session->report_bytes();
                      const QString path = session->dir.filePath("reference.pdf");
                      Side figure{"ORVEL", [session] {
                                      session->dialogs.clear();
                                      const double start = now_ms();
                                      session->app.save_as_pdf();
                                      const double ms = now_ms() - start;
                                      return session->dialogs.failure_shown() ? FAILED : ms;
                                  }};
                      Side reference =
                          written_atomically("the report's bytes written atomically", path, bytes);
                      return Pairing{figure, {reference}, session};
                  },
          });

}  // namespace
}  // namespace orvel::bench

#endif  // ORVEL_WITH_PDF
