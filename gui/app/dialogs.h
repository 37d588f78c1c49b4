// Every modal message box and file dialog of the program goes through Dialogs, so
// that tests can record what would be shown and answer the file dialogs.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace orvel {

struct FileType {
    QString label;    // "ORVEL files"
    QString pattern;  // "*.ORV"
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void info(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;

    // The chosen path, or an empty string when the dialog was cancelled.
    // default_suffix has no leading dot ("ORV") and is appended to a name typed
    // without an extension.
    virtual QString save_file(const QString& title, const QString& initial_name,
                              const QString& default_suffix, const QList<FileType>& types) = 0;
    virtual QString open_file(const QString& title, const QList<FileType>& types) = 0;
};

// QMessageBox and QFileDialog, modal to `parent`.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    void info(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    QString save_file(const QString& title, const QString& initial_name,
                      const QString& default_suffix, const QList<FileType>& types) override;
    QString open_file(const QString& title, const QList<FileType>& types) override;

private:
    QWidget* parent_;
};

}  // namespace orvel
