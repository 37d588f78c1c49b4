// What several benchmarks share: a Dialogs double that answers every file dialog
// with one path and notes how the last command ended.
#pragma once

#include <QString>

#include "gui/app/dialogs.h"

namespace orvel::bench {

class BenchDialogs : public Dialogs {
public:
    QString path;
    QString last_title;  // of the last message box
    bool failed = false;

    void info(const QString& title, const QString&) override { note(title, false); }
    void warning(const QString& title, const QString&) override { note(title, true); }
    void error(const QString& title, const QString&) override { note(title, true); }
    QString save_file(const QString&, const QString&, const QString&,
                      const QList<FileType>&) override {
        return path;
    }
    QString open_file(const QString&, const QList<FileType>&) override { return path; }

private:
    void note(const QString& title, bool failure) {
        last_title = title;
        failed = failure;
    }
};

}  // namespace orvel::bench
