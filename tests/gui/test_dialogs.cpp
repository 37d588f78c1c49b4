// The real dialogs' question box: its buttons, the one Return presses and the one
// Escape gives.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "gui/app/dialogs.h"

using namespace orvel;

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
            if (action == "Return") {
                QTest::keyClick(box, Qt::Key_Return);
            } else if (action == "Escape") {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (action == "close") {
                box->close();
            } else {
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == action) button->click();
                }
            }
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
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
