// The Dialogs double of the tests, the benchmarks and the screenshots tool: records
// every message box and file dialog, answers the file dialogs from a script or
// with one path for all, and the questions from a script of button texts (the
// standard buttons by their names "Save", "Discard", "Cancel", "Yes" and "No").
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

#include "gui/app/dialogs.h"

namespace orvel::testing {

struct DialogCall {
    QString kind;  // "info", "warning", "error", "question", "save_file", "open_file"
    QString title;
    QString text;  // message text, or the initial name of a save dialog
    QString default_suffix;
    QList<FileType> types;
    QString start_folder;  // of a file dialog
    QStringList buttons;   // of a question, in order, and the two it names
    int default_button = -1;
    int escape_button = -1;
    bool standard_buttons = false;  // the platform's Save, Discard, Cancel ...
};

// "Save", "Discard", "Cancel", "Yes", "No".
QString button_name(StandardButton button);

class FakeDialogs : public Dialogs {
public:
    void info(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    int question(const Question& question) override;
    StandardButton question(const StandardQuestion& question) override;
    QString save_file(const QString& title, const QString& initial_name,
                      const QString& default_suffix, const QList<FileType>& types,
                      const QString& start_folder) override;
    QString open_file(const QString& title, const QList<FileType>& types,
                      const QString& start_folder) override;

    // The next file dialog returns `path`; an empty path answers as "cancel".
    void next_path(const QString& path) { paths.push_back(path); }
    void next_cancel() { paths.push_back(QString()); }

    // The next question is answered with the button of this text, or as a user who
    // presses a key: RETURN gives its default button, ESCAPE its Escape button. A
    // question with no scripted answer gets its Escape answer, with a warning: a
    // test did not expect it.
    void next_choice(const QString& button) { choices.push_back(button); }
    static inline const QString RETURN = "<Return>";
    static inline const QString ESCAPE = "<Escape>";

    // Answers every question that has no scripted answer, e.g. "Yes" where a
    // command replaces its own file again and again. Without it such a question
    // gets its Escape answer, with a warning.
    std::optional<QString> every_choice;

    // Answers every file dialog that has no scripted answer. Without it such a
    // dialog is cancelled, with a warning: a test did not expect it.
    std::optional<QString> every_path;

    // Runs while a message box or a question would be open (after it is recorded), e.g. to move
    // keyboard focus the way a real box does.
    std::function<void(const DialogCall&)> while_open;

    QList<DialogCall> calls;
    std::deque<QString> paths;
    std::deque<QString> choices;

    // The message boxes (questions included) only, in order.
    QList<DialogCall> messages() const;
    // Whether a warning or an error was shown since the last clear().
    bool failure_shown() const;
    void clear() { calls.clear(); }

private:
    void message(const QString& kind, const QString& title, const QString& text);
    // Records the question and returns the index of its scripted answer.
    int ask(DialogCall call);
    QString next_answer();
};

}  // namespace orvel::testing
