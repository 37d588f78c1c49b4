// Saving and opening a full "both" session: the text alone, and the whole Save and
// open commands with their file work beside the file work alone.
#include <benchmark/benchmark.h>

#include <QFile>

#include <memory>

#include "bench/file_work.h"
#include "bench/filled_session.h"
#include "bench/painted.h"
#include "bench/rows.h"
#include "core/session/session_file.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"

namespace orvel::bench {
namespace {

// The session saved once, so that its file is there to open and Save writes over
// it.
struct Session : FilledSession {
    Session() : FilledSession("Moreau.ORV") {
        app.current_file = dialogs.every_path;
        app.save_file_quick();
    }
};

void BM_session_text(benchmark::State& state) {
    Session session;
    const SessionRecord record = session.app._collect_state();
    for (auto _ : state) benchmark::DoNotOptimize(session_text(record));
}
BENCHMARK(BM_session_text)->Unit(benchmark::kMicrosecond);

void BM_read_session_text(benchmark::State& state) {
    Session session;
    const std::string text = session_text(session.app._collect_state());
    for (auto _ : state) benchmark::DoNotOptimize(read_session_text(text));
}
BENCHMARK(BM_read_session_text)->Unit(benchmark::kMicrosecond);

// Save: record, text, a new file beside the old one, synced to the disk, renamed
// over it, the folder synced. The reference writes the same bytes the same way, so
// the ratio shows what the program adds to the disk's own time.
ORVEL_ROW(save_session,
          {
              .what = "Save of a full session",
              .runs = 201,
              .budgets = {max_ratio("the same bytes written and synced", 1.5)},
              .make =
                  [] {
                      auto session = std::make_shared<Session>();
                      const std::string bytes = session_text(session->app._collect_state());
                      const QString path = session->dir.filePath("reference.ORV");
                      Side figure{"ORVEL",
                                  [session] { return session->time(&OrvelApp::save_file_quick); }};
                      Side reference =
                          written_atomically("the same bytes written and synced", path, bytes);
                      return Pairing{figure, {reference}, session};
                  },
          });

// Opening, until painted: dialog answer, read, check, apply to the holders and the
// pages, and the window showing the opened session. Beside it the file read alone,
// and the window painted whole, the floor of any change that shows.
ORVEL_ROW(open_session, {
                            .what = "opening a full session, until painted",
                            .runs = 1001,
                            .budgets = {max_value(2)},
                            .make =
                                [] {
                                    auto session = std::make_shared<Session>();
                                    session->root.show();
                                    run_until_painted();
                                    Side figure{"ORVEL", [session] {
                                                    session->dialogs.clear();
                                                    const double start = now_ms();
                                                    session->app.load_file_from_dialog();
                                                    run_until_painted();
                                                    const double ms = now_ms() - start;
                                                    return session->dialogs.failure_shown() ? FAILED
                                                                                            : ms;
                                                }};
                                    Side read{"reading the file", [session] {
                                                  const double start = now_ms();
                                                  QFile file(*session->dialogs.every_path);
                                                  if (!file.open(QIODevice::ReadOnly))
                                                      return FAILED;
                                                  benchmark::DoNotOptimize(file.readAll());
                                                  return now_ms() - start;
                                              }};
                                    Side painted{"the window painted whole", [session] {
                                                     const double start = now_ms();
                                                     session->root.update();
                                                     run_until_painted();
                                                     return now_ms() - start;
                                                 }};
                                    return Pairing{figure, {read, painted}, session};
                                },
                        });

}  // namespace
}  // namespace orvel::bench
