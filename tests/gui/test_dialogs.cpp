// The real dialogs' question boxes: their buttons, the one Return presses and the
// one Escape gives; and the folder the file dialogs start in.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "gui/app/dialogs.h"

using namespace orvel;

namespace {

// Answers the box as a user does: Return, Escape, the window's close control, or a
// click on the button of this text.
void answer(QMessageBox* box, const QString& action) {
    if (action == "Return") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (action == "Escape") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else if (action == "close") {
        box->close();
    } else {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove('&') == action) button->click();
        }
    }
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void question_data() {
        QTest::addColumn<QString>("action");  // a key, or the text of the button clicked
        QTest::addColumn<int>("choice");
        QTest::newRow("click the first") << "Save" << 0;
        QTest::newRow("click the second") << "Discard" << 1;
        QTest::newRow("Return presses the default") << "Return" << 1;
        QTest::newRow("Escape") << "Escape" << 2;
        QTest::newRow("close control") << "close" << 2;
    }

    void question() {
        QFETCH(QString, action);
        QFETCH(int, choice);
        QWidget parent;
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QtDialogs dialogs(&parent);

        QString title;
        QString text;
        QStringList shown;
        QString default_text;
        QTimer::singleShot(0, &parent, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* button : box->buttons()) shown << button->text();
            default_text = box->defaultButton() ? box->defaultButton()->text() : QString();
            answer(box, action);
        });
        const int answer = dialogs.question({.title = "Unsaved changes",
                                             .text = "Save the session first?",
                                             .buttons = {"Save", "Discard", "Cancel"},
                                             .default_button = 1,
                                             .escape_button = 2});

        QCOMPARE(answer, choice);
        QCOMPARE(title, QString("Unsaved changes"));
        QCOMPARE(text, QString("Save the session first?"));
        shown.sort();
        QCOMPARE(shown, QStringList({"Cancel", "Discard", "Save"}));
        QCOMPARE(default_text, QString("Discard"));
    }

    void standard_question_data() {
        QTest::addColumn<QString>("action");  // a key, or the standard button clicked
        QTest::addColumn<int>("choice");      // the StandardButton given back
        QTest::newRow("click Save") << "Save" << int(StandardButton::save);
        QTest::newRow("click Discard") << "Discard" << int(StandardButton::discard);
        QTest::newRow("click Cancel") << "Cancel" << int(StandardButton::cancel);
        QTest::newRow("Return presses the default") << "Return" << int(StandardButton::save);
        QTest::newRow("Escape") << "Escape" << int(StandardButton::cancel);
        QTest::newRow("close control") << "close" << int(StandardButton::cancel);
    }

    // The platform's own buttons: their words and places are the platform's.
    void standard_question() {
        QFETCH(QString, action);
        QFETCH(int, choice);
        QWidget parent;
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QtDialogs dialogs(&parent);

        QMessageBox::StandardButtons shown;
        QMessageBox::StandardButton default_button = QMessageBox::NoButton;
        QString text;
        QTimer::singleShot(0, &parent, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            text = box->text();
            shown = box->standardButtons();
            default_button = box->standardButton(box->defaultButton());
            answer(box, action);
        });
        const StandardButton answer = dialogs.question(StandardQuestion{
            .title = "Unsaved changes",
            .text = "Save the changes to this session first?",
            .buttons = {StandardButton::save, StandardButton::discard, StandardButton::cancel},
            .default_button = StandardButton::save,
            .escape_button = StandardButton::cancel});

        QCOMPARE(int(answer), choice);
        QCOMPARE(text, QString("Save the changes to this session first?"));
        QCOMPARE(shown, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(default_button, QMessageBox::Save);
    }

    void yes_no_question_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("choice");
        QTest::newRow("click Yes") << "Yes" << int(StandardButton::yes);
        QTest::newRow("click No") << "No" << int(StandardButton::no);
        QTest::newRow("Return presses the default") << "Return" << int(StandardButton::no);
        QTest::newRow("Escape") << "Escape" << int(StandardButton::no);
        QTest::newRow("close control") << "close" << int(StandardButton::no);
    }

    // The question before a file is replaced: Return and Escape replace nothing.
    void yes_no_question() {
        QFETCH(QString, action);
        QFETCH(int, choice);
        QWidget parent;
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QtDialogs dialogs(&parent);
        QMessageBox::StandardButtons shown;
        QTimer::singleShot(0, &parent, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            shown = box->standardButtons();
            answer(box, action);
        });
        const StandardButton answer = dialogs.question(
            StandardQuestion{.title = "Save ORVEL session",
                             .text = "Chen.ORV already exists.\nDo you want to replace it?",
                             .buttons = {StandardButton::yes, StandardButton::no},
                             .default_button = StandardButton::no,
                             .escape_button = StandardButton::no});
        QCOMPARE(int(answer), choice);
        QCOMPARE(shown, QMessageBox::Yes | QMessageBox::No);
    }

    void file_dialogs_start_in_the_folder_given_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("open") << false;
    }

    void file_dialogs_start_in_the_folder_given() {
        QFETCH(bool, save);
        QTemporaryDir folder;
        QWidget parent;
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QtDialogs dialogs(&parent);
        QString started_in;
        QStringList selected;
        QTimer::singleShot(0, &parent, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            started_in = dialog->directory().absolutePath();
            selected = dialog->selectedFiles();
            dialog->reject();
        });
        const QString path =
            save ? dialogs.save_file("Save ORVEL session", "Chen", "ORV", {}, folder.path())
                 : dialogs.open_file("Open ORVEL session", {}, folder.path());
        QCOMPARE(path, QString());
        QCOMPARE(started_in, folder.path());
        if (save) QCOMPARE(selected, QStringList{folder.filePath("Chen.ORV")});
    }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
