// Every modal message box and file dialog of the program goes through Dialogs, so
// that tests can record what would be shown and answer the file dialogs.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace orvel {

struct FileType {
    QString label;    // "ORVEL files"
    QString pattern;  // "*.ORV"
};

// A question the user answers with one of its buttons, each with words of its own
// ("Change Form", "Cancel"). The buttons stand in the order given.
struct Question {
    QString title;
    QString text;
    QStringList buttons;
    int default_button = 0;  // the one Return presses
    int escape_button = 0;   // the one Escape and the window's close control give
};

// A button of the platform's own: its words, its place in the row and its role are
// the platform's.
enum class StandardButton { save, discard, cancel, yes, no };

// A question the user answers with standard buttons, e.g. Save, Discard and Cancel
// before a session with changes is left.
struct StandardQuestion {
    QString title;
    QString text;
    QList<StandardButton> buttons;
    StandardButton default_button = StandardButton::cancel;
    StandardButton escape_button = StandardButton::cancel;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void info(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    // The index in `question.buttons` of the button chosen.
    virtual int question(const Question& question) = 0;
    // The button chosen.
    virtual StandardButton question(const StandardQuestion& question) = 0;

    // The chosen path, or an empty string when the dialog was cancelled.
    // default_suffix has no leading dot ("ORV") and is appended to a name typed
    // without an extension. The dialog starts in `start_folder`.
    virtual QString save_file(const QString& title, const QString& initial_name,
                              const QString& default_suffix, const QList<FileType>& types,
                              const QString& start_folder) = 0;
    virtual QString open_file(const QString& title, const QList<FileType>& types,
                              const QString& start_folder) = 0;
};

// QMessageBox and QFileDialog, modal to `parent`. The file dialogs keep no state
// on the disk, and leave the question before a file is replaced to the program.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent);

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

private:
    QWidget* parent_;
};

}  // namespace orvel
