#include "gui/app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStringList>

#include <vector>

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

QMessageBox::StandardButton qt_button(StandardButton button) {
    switch (button) {
        case StandardButton::save:
            return QMessageBox::Save;
        case StandardButton::discard:
            return QMessageBox::Discard;
        case StandardButton::yes:
            return QMessageBox::Yes;
        case StandardButton::no:
            return QMessageBox::No;
        case StandardButton::cancel:
            break;
    }
    return QMessageBox::Cancel;
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {
    // QFileDialog keeps its folder history, the last folder and its view in the
    // user's Qt settings (QtProject.conf), read when a dialog opens and written when
    // it closes. This program keeps nothing from one run to the next, so the user's
    // Qt settings of this process lie beneath a device node, where no file or
    // folder can ever be made: nothing is read there, and nothing is written.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, "/dev/null/orvel-keeps-no-settings");
    }
}

void QtDialogs::info(const QString& title, const QString& text) {
    QMessageBox::information(parent_, title, text);
}

void QtDialogs::warning(const QString& title, const QString& text) {
    QMessageBox::warning(parent_, title, text);
}

void QtDialogs::error(const QString& title, const QString& text) {
    QMessageBox::critical(parent_, title, text);
}

int QtDialogs::question(const Question& question) {
    QMessageBox box(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton,
                    parent_);
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < question.buttons.size(); ++i) {
        // The escape button is the one that backs out; the platform places it.
        const auto role =
            i == question.escape_button ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        buttons.push_back(box.addButton(question.buttons[i], role));
    }
    box.setDefaultButton(static_cast<QPushButton*>(buttons.at(question.default_button)));
    box.setEscapeButton(buttons.at(question.escape_button));
    box.exec();
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        if (box.clickedButton() == buttons[i]) return i;
    }
    return question.escape_button;
}

StandardButton QtDialogs::question(const StandardQuestion& question) {
    QMessageBox::StandardButtons buttons;
    for (StandardButton button : question.buttons) buttons |= qt_button(button);
    QMessageBox box(QMessageBox::Question, question.title, question.text, buttons, parent_);
    box.setDefaultButton(qt_button(question.default_button));
    box.setEscapeButton(qt_button(question.escape_button));
    box.exec();
    for (StandardButton button : question.buttons) {
        if (box.clickedButton() == box.button(qt_button(button))) return button;
    }
    return question.escape_button;
}

QString QtDialogs::save_file(const QString& title, const QString& initial_name,
                             const QString& default_suffix, const QList<FileType>& types,
                             const QString& start_folder) {
    QFileDialog dialog(parent_, title, start_folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks before a file is replaced, knowing what the file holds.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(default_suffix);
    dialog.setNameFilters(name_filters(types));
    dialog.selectFile(initial_name);
    return first_selected(dialog);
}

QString QtDialogs::open_file(const QString& title, const QList<FileType>& types,
                             const QString& start_folder) {
    QFileDialog dialog(parent_, title, start_folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters(types));
    return first_selected(dialog);
}

}  // namespace orvel
