#include "support/fake_dialogs.h"

#include <QtGlobal>

namespace orvel::testing {

void FakeDialogs::message(const QString& kind, const QString& title, const QString& text) {
    calls.append({kind, title, text, {}, {}});
    if (while_open) while_open(calls.back());
}

void FakeDialogs::info(const QString& title, const QString& text) { message("info", title, text); }

void FakeDialogs::warning(const QString& title, const QString& text) {
    message("warning", title, text);
}

void FakeDialogs::error(const QString& title, const QString& text) {
    message("error", title, text);
}

QString FakeDialogs::next_answer() {
    if (paths.empty() && every_path) return *every_path;
    if (paths.empty()) {
        qWarning("FakeDialogs: a file dialog was opened with no scripted answer; cancelling");
        return {};
    }
    QString path = paths.front();
    paths.pop_front();
    return path;
}

QString FakeDialogs::save_file(const QString& title, const QString& initial_name,
                               const QString& default_suffix, const QList<FileType>& types) {
    calls.append({"save_file", title, initial_name, default_suffix, types});
    return next_answer();
}

QString FakeDialogs::open_file(const QString& title, const QList<FileType>& types) {
    calls.append({"open_file", title, {}, {}, types});
    return next_answer();
}

QList<DialogCall> FakeDialogs::messages() const {
    QList<DialogCall> boxes;
    for (const DialogCall& call : calls) {
        if (call.kind == "info" || call.kind == "warning" || call.kind == "error") {
            boxes.append(call);
        }
    }
    return boxes;
}

bool FakeDialogs::failure_shown() const {
    for (const DialogCall& call : calls) {
        if (call.kind == "warning" || call.kind == "error") return true;
    }
    return false;
}

}  // namespace orvel::testing
