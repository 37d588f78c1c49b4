// Helpers of the session tests: the fixtures of tests/data/sessions, whole-file
// reads and writes, and a snapshot of everything opening a session may change.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/session/session_file.h"
#include "gui/app/orvel_app.h"
#include "support/app_fixture.h"
#include "support/sample_session.h"

namespace orvel::testing {

// The path of a file in tests/data/sessions.
QString session_fixture(const QString& name);

// A golden session text, with this platform's line ends.
QByteArray golden_session(const QString& name);

QByteArray read_bytes(const QString& path);
// The session file at `path`, read and checked as Open reads it.
SessionRead read_session(const QString& path);
// Saves the session with Save As at `path`, then reads the file back.
SessionRead save_as_and_read(AppFixture& f, const QString& path);
void write_bytes(const QString& path, const QByteArray& bytes);

// Runs `command` as a user who answers "Discard" when asked about the unsaved
// changes of the session in progress. The question is checked and then taken off
// the record, so that the test sees what the command itself shows.
void discarding_changes(AppFixture& f, const std::function<void()>& command);
// Opens `path` with "Browse and Load...", discarding the session in progress.
void open_session(AppFixture& f, const QString& path);

// What opening a session changes, so that a test can tell that a refused file
// changed nothing.
struct SessionSnapshot {
    QStringList holders;  // the ten patient values and choices, in order
    Answers responses_unaided;
    Answers responses_aided;
    StoredScore global_unaided;
    StoredScore global_aided;
    StoredScore global_benefit;
    std::size_t question_count = 0;
    std::optional<QString> current_file;
    QString loaded_info;
    Tab current_tab = Tab::patient;
    friend bool operator==(const SessionSnapshot&, const SessionSnapshot&) = default;
};

SessionSnapshot snapshot(const OrvelApp& app);

}  // namespace orvel::testing
