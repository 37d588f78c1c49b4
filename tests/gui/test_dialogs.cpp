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

// What a question box showed before it was answered.
struct BoxSeen {
    QString title;
    QString text;
    QStringList button_texts;
    QString default_text;  // of the default button
    QMessageBox::StandardButtons standard_buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
};

// The real dialogs over a parent window that is shown; the question box that a
// question opens is read, then answered as a user does.
class RealQuestionBox {
public:
    // Shows the parent window; whether it was exposed.
    bool show_parent() {
        parent_.show();
        return QTest::qWaitForWindowExposed(&parent_);
    }

    // What `ask` returns when it asks a question with the real dialogs and the box
    // is answered by `action` (see answer()); seen() then holds what the box showed.
    template <typename Ask>
    auto ask(const QString& action, Ask asking) {
        QTimer::singleShot(0, &parent_, [this, action] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            seen_.title = box->windowTitle();
            seen_.text = box->text();
            for (QAbstractButton* button : box->buttons()) seen_.button_texts << button->text();
            seen_.default_text = box->defaultButton() ? box->defaultButton()->text() : QString();
            seen_.standard_buttons = box->standardButtons();
            seen_.default_button = box->standardButton(box->defaultButton());
            answer(box, action);
        });
        return asking(dialogs_);
    }

    const BoxSeen& seen() const { return seen_; }

private:
    QWidget parent_;
    QtDialogs dialogs_{&parent_};
    BoxSeen seen_;
};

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
        RealQuestionBox box;
        QVERIFY(box.show_parent());
        const int answer = box.ask(action, [](Dialogs& dialogs) {
            return dialogs.question({.title = "Unsaved changes",
                                     .text = "Save the session first?",
                                     .buttons = {"Save", "Discard", "Cancel"},
                                     .default_button = 1,
                                     .escape_button = 2});
        });

        QCOMPARE(answer, choice);
        QCOMPARE(box.seen().title, QString("Unsaved changes"));
        QCOMPARE(box.seen().text, QString("Save the session first?"));
        QStringList shown = box.seen().button_texts;
        shown.sort();
        QCOMPARE(shown, QStringList({"Cancel", "Discard", "Save"}));
        QCOMPARE(box.seen().default_text, QString("Discard"));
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
        RealQuestionBox box;
        QVERIFY(box.show_parent());
        const StandardButton answer = box.ask(action, [](Dialogs& dialogs) {
            return dialogs.question(StandardQuestion{
                .title = "Unsaved changes",
                .text = "Save the changes to this session first?",
                .buttons = {StandardButton::save, StandardButton::discard, StandardButton::cancel},
                .default_button = StandardButton::save,
                .escape_button = StandardButton::cancel});
        });

        QCOMPARE(int(answer), choice);
        QCOMPARE(box.seen().text, QString("Save the changes to this session first?"));
        QCOMPARE(box.seen().standard_buttons,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(box.seen().default_button, QMessageBox::Save);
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
        RealQuestionBox box;
        QVERIFY(box.show_parent());
        const StandardButton answer = box.ask(action, [](Dialogs& dialogs) {
            return dialogs.question(
                StandardQuestion{.title = "Save ORVEL session",
                                 .text = "Chen.ORV already exists.\nDo you want to replace it?",
                                 .buttons = {StandardButton::yes, StandardButton::no},
                                 .default_button = StandardButton::no,
                                 .escape_button = StandardButton::no});
        });
        QCOMPARE(int(answer), choice);
        QCOMPARE(box.seen().standard_buttons, QMessageBox::Yes | QMessageBox::No);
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
