// The PDF report of a full "both" administration: the document alone, and the
// whole "Save as PDF..." command beside writing the report's own bytes atomically.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/file_work.h"
#include "bench/filled_session.h"
#include "bench/rows.h"
#include "core/questionnaire/item_bank.h"
#include "core/report/report.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"

#ifdef ORVEL_WITH_PDF

namespace orvel::bench {
namespace {

std::string report_bytes(const FilledSession& session) {
    return report_pdf(lay_out_report(session.app._collect_state(), FORM_A_QUESTIONS));
}

void BM_report_document(benchmark::State& state) {
    const FilledSession session("report.pdf");
    const SessionRecord record = session.app._collect_state();
    for (auto _ : state) {
        benchmark::DoNotOptimize(report_pdf(lay_out_report(record, FORM_A_QUESTIONS)));
    }
}
BENCHMARK(BM_report_document)->Unit(benchmark::kMillisecond);

ORVEL_ROW(
    save_as_pdf,
    {
        .what = "Save as PDF, full report",
        .runs = 201,
        .budgets = {max_value(20)},
        .make =
            [] {
                auto session = std::make_shared<FilledSession>("report.pdf");
                const std::string bytes = report_bytes(*session);
                const QString path = session->dir.filePath("reference.pdf");
                Side figure{"ORVEL", [session] { return session->time(&OrvelApp::save_as_pdf); }};
                Side reference =
                    written_atomically("the report's bytes written atomically", path, bytes);
                return Pairing{figure, {reference}, session};
            },
    });

// A report whose name runs over many pages (a session file may hold any name): the
// name is measured once for all the footers, so the time grows with its length, not
// with its square.
Side long_name_report(const SessionRecord& filled, std::size_t length, const std::string& what) {
    auto record = std::make_shared<SessionRecord>(filled);
    record->patient.last_name = std::string(length, 'W');
    return Side{what, [record] {
                    const auto start = std::chrono::steady_clock::now();
                    benchmark::DoNotOptimize(report_pdf(lay_out_report(*record, FORM_A_QUESTIONS)));
                    return std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - start)
                        .count();
                }};
}

ORVEL_ROW(report_of_a_long_name,
          {
              .what = "report for a name of 900,000 characters",
              .runs = 7,
              .budgets = {max_value(500), max_ratio("450,000 characters", 2.5)},
              .make =
                  [] {
                      const FilledSession session("report.pdf");
                      const SessionRecord record = session.app._collect_state();
                      return Pairing{long_name_report(record, 900000, "ORVEL"),
                                     {long_name_report(record, 450000, "450,000 characters")}};
                  },
          });

}  // namespace
}  // namespace orvel::bench

#endif  // ORVEL_WITH_PDF
