#include "gui/app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace orvel {
namespace {

QStringList name_filters(const QList<FileType>& types) {
    QStringList filters;
    for (const FileType& type : types) filters << type.label + " (" + type.pattern + ")";
    return filters;
}

QString first_selected(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

}  // namespace

void QtDialogs::info(const QString& title, const QString& text) {
    QMessageBox::information(parent_, title, text);
}

void QtDialogs::warning(const QString& title, const QString& text) {
    QMessageBox::warning(parent_, title, text);
}

void QtDialogs::error(const QString& title, const QString& text) {
    QMessageBox::critical(parent_, title, text);
}

QString QtDialogs::save_file(const QString& title, const QString& initial_name,
                             const QString& default_suffix, const QList<FileType>& types) {
    QFileDialog dialog(parent_, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(default_suffix);
    dialog.setNameFilters(name_filters(types));
    dialog.selectFile(initial_name);
    return first_selected(dialog);
}

QString QtDialogs::open_file(const QString& title, const QList<FileType>& types) {
    QFileDialog dialog(parent_, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters(types));
    return first_selected(dialog);
}

}  // namespace orvel
