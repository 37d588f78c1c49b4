/*
 * Stands in for the user at every dialog: each call is recorded in one list, in order, and returns
 * at once. Questions take their answers from a queue of button texts and file dialogs from a
 * separate queue of paths, each with an optional fallback for when its queue is empty. Both forms
 * of question meet in one routine that works with button indexes.
 */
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
    // The callback gets a reference into the list of calls, which holds only until that list
    // changes.
    if (while_open) while_open(calls.back());
}

void FakeDialogs::info(const QString& title, const QString& text) { message("info", title, text); }

void FakeDialogs::warning(const QString& title, const QString& text) {
    message("warning", title, text);
}

void FakeDialogs::error(const QString& title, const QString& text) {
    message("error", title, text);
}

QString button_name(StandardButton button) {
    switch (button) {
        case StandardButton::save:
            return "Save";
        case StandardButton::discard:
            return "Discard";
        case StandardButton::yes:
            return "Yes";
        case StandardButton::no:
            return "No";
        case StandardButton::cancel:
            break;
    }
    // Cancel leaves the switch to end here, which also gives a value outside the listed cases a
    // name.
    return "Cancel";
}

int FakeDialogs::ask(DialogCall call) {
    calls.append(call);
    // Runs before the queue is read, so the callback can still script the answer to this very
    // question.
    if (while_open) while_open(calls.back());
    if (choices.empty() && !every_choice) {
        qWarning("FakeDialogs: a question was asked with no scripted answer; escaping");
        return call.escape_button;
    }
    QString choice;
    if (choices.empty()) {
        choice = *every_choice;
    } else {
        // A queued answer is used up even when a fallback is set; the fallback is never used up.
        choice = choices.front();
        choices.pop_front();
    }
    if (choice == RETURN) return call.default_button;
    if (choice == ESCAPE) return call.escape_button;
    // The text must match exactly, case included: with the buttons Save, Discard and Cancel,
    // "Discard" gives 1 and "discard" gives -1, which falls back to the Escape answer.
    const auto index = call.buttons.indexOf(choice);
    if (index < 0) {
        qWarning("FakeDialogs: the scripted answer \"%s\" is not a button; escaping",
                 qPrintable(choice));
        return call.escape_button;
    }
    return static_cast<int>(index);
}

int FakeDialogs::question(const Question& question) {
    DialogCall call = call_of("question", question.title, question.text);
    call.buttons = question.buttons;
    call.default_button = question.default_button;
    call.escape_button = question.escape_button;
    return ask(call);
}

StandardButton FakeDialogs::question(const StandardQuestion& question) {
    DialogCall call = call_of("question", question.title, question.text);
    call.standard_buttons = true;
    for (StandardButton button : question.buttons) call.buttons << button_name(button);
    // Buttons become positions in the question's own list, the form in which the shared routine
    // answers; a button that is not in the list becomes -1.
    call.default_button = static_cast<int>(question.buttons.indexOf(question.default_button));
    call.escape_button = static_cast<int>(question.buttons.indexOf(question.escape_button));
    const int index = ask(call);
    // A negative index has no button to map back to, so it counts as Escape.
    return index >= 0 ? question.buttons.at(index) : question.escape_button;
}

QString FakeDialogs::next_answer() {
    // The fallback applies only once the queue is empty. A queued empty path still counts as an
    // answer, so a single cancel can be scripted ahead of it.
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
                               const QString& default_suffix, const QList<FileType>& types,
                               const QString& start_folder) {
    DialogCall call = call_of("save_file", title, initial_name);
    call.default_suffix = default_suffix;
    call.types = types;
    call.start_folder = start_folder;
    calls.append(call);
    return next_answer();
}

QString FakeDialogs::open_file(const QString& title, const QList<FileType>& types,
                               const QString& start_folder) {
    DialogCall call = call_of("open_file", title, {});
    call.types = types;
    call.start_folder = start_folder;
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
        // Questions do not count as failures, although they are among the message boxes.
        if (call.kind == "warning" || call.kind == "error") return true;
    }
    return false;
}

}  // namespace orvel::testing
