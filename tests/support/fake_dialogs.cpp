#include "support/fake_dialogs.h"

#include <QtGlobal>

namespace orvel::testing {
namespace {

DialogCall call_of(const QString& kind, const QString& title, const QString& text) {
    DialogCall call;
    call.kind = kind;
    call.title = title;
    call.text = text;
    return call;
}

}  // namespace

void FakeDialogs::message(const QString& kind, const QString& title, const QString& text) {
    calls.append(call_of(kind, title, text));
    if (while_open) while_open(calls.back());
}

void FakeDialogs::info(const QString& title, const QString& text) { message("info", title, text); }

void FakeDialogs::warning(const QString& title, const QString& text) {
    message("warning", title, text);
}

void FakeDialogs::error(const QString& title, const QString& text) {
    message("error", title, text);
}

int FakeDialogs::question(const Question& question) {
    DialogCall call = call_of("question", question.title, question.text);
    call.buttons = question.buttons;
    call.default_button = question.default_button;
    call.escape_button = question.escape_button;
    calls.append(call);
    if (while_open) while_open(calls.back());
    if (choices.empty()) {
        qWarning("FakeDialogs: a question was asked with no scripted answer; escaping");
        return question.escape_button;
    }
    const QString choice = choices.front();
    choices.pop_front();
    const auto index = question.buttons.indexOf(choice);
    if (index < 0) {
        qWarning("FakeDialogs: the scripted answer \"%s\" is not a button; escaping",
                 qPrintable(choice));
        return question.escape_button;
    }
    return static_cast<int>(index);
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
    DialogCall call = call_of("save_file", title, initial_name);
    call.default_suffix = default_suffix;
    call.types = types;
    calls.append(call);
    return next_answer();
}

QString FakeDialogs::open_file(const QString& title, const QList<FileType>& types) {
    DialogCall call = call_of("open_file", title, {});
    call.types = types;
    calls.append(call);
    return next_answer();
}

QList<DialogCall> FakeDialogs::messages() const {
    QList<DialogCall> boxes;
    for (const DialogCall& call : calls) {
        if (call.kind == "info" || call.kind == "warning" || call.kind == "error" ||
            call.kind == "question") {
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
