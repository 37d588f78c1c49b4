// Saving and opening a full "both" session: the text alone, and the whole Save and
// open commands with their file work. Budget: under 2 ms each.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "core/questionnaire/constants.h"
#include "core/session/session_file.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"
#include "gui/session/file_output.h"
#include "support/fake_dialogs.h"
#include "support/sample_session.h"

namespace {

using namespace orvel;
using orvel::testing::FakeDialogs;
using orvel::testing::fill_session;

struct Session {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    QWidget root;
    OrvelApp app{&root, &dialogs};
    Session() {
        dialogs.every_path = dir.filePath("Moreau.ORV");
        fill_session(app);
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

// Runs `command` of a filled-in session in every iteration; stops with `error` once
// the command shows a failure.
void run_command(benchmark::State& state, void (OrvelApp::*command)(), const char* error) {
    Session session;
    for (auto _ : state) {
        session.dialogs.clear();
        (session.app.*command)();
        if (session.dialogs.failure_shown()) {
            state.SkipWithError(error);
            break;
        }
    }
}

// The Save command: record, text, temporary file, rename over the earlier file.
void BM_save_session(benchmark::State& state) {
    run_command(state, &OrvelApp::save_file_quick, "the session was not saved");
}
BENCHMARK(BM_save_session)->Unit(benchmark::kMillisecond);

// Opening: dialog answer, read, check, apply to the holders and the pages.
void BM_open_session(benchmark::State& state) {
    run_command(state, &OrvelApp::load_file_from_dialog, "the session was not opened");
}
BENCHMARK(BM_open_session)->Unit(benchmark::kMillisecond);

// The file work alone: as many bytes written through a temporary file and renamed
// over the earlier one.
void BM_reference_save_session(benchmark::State& state) {
    Session session;
    const std::string bytes(session_text(session.app._collect_state()).size(), 'x');
    const QString path = session.dir.filePath("reference.ORV");
    for (auto _ : state) benchmark::DoNotOptimize(write_atomically(path, bytes));
}
BENCHMARK(BM_reference_save_session)->Unit(benchmark::kMillisecond);

// The file work alone: the saved file read whole.
void BM_reference_open_session(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        QFile file(*session.dialogs.every_path);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no session file");
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(BM_reference_open_session)->Unit(benchmark::kMillisecond);

}  // namespace
