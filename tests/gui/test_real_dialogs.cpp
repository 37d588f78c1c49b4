// The program with Qt's own file dialogs and message boxes, answered as a user
// does: Browse and Load, Save As and Save as PDF leave nothing of their own under
// the user's home and configuration folders, and Save As onto another patient's
// session asks one question, its own, not the file dialog's as well.
#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>

#include "core/patient/today.h"
#include "core/report/pdf_availability.h"
#include "core/session/session_file.h"
#include "gui/app/orvel_app.h"
#include "support/app_fixture.h"
#include "support/session_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// The fresh home and configuration folders of this run, set before Qt starts.
QString fresh_home;
QString fresh_config;

// Everything under `folder`, hidden files and folders included.
QStringList everything_under(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

// Answers each window that comes up modal, in turn, as a user does: a file dialog
// by typing the path into its name entry and pressing Return, a message box by
// clicking the button of the text given. Records every message box shown.
class User : public QObject {
public:
    struct Answer {
        bool file = false;
        QString text;  // the path typed, or the button clicked
    };

    User() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { answer_what_is_open(); });
        timer_.start();
    }

    void type_path(const QString& path) { script_.push_back({true, path}); }
    void click(const QString& button) { script_.push_back({false, button}); }
    bool done() const { return script_.empty(); }

    QStringList boxes;  // "title: text" of every message box, in order
    QStringList unexpected;

private:
    void answer_what_is_open() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (modal == handled_) {
            // Answered, and still open, or open again after a box of its own.
            if (since_handled_.elapsed() < 3000) return;
            unexpected << "still open: " + modal->windowTitle();
            modal->close();
            return;
        }
        handled_ = modal;
        since_handled_.start();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box != nullptr) boxes << box->windowTitle() + ": " + box->text();
        if (script_.empty()) {
            unexpected << modal->windowTitle();
            modal->close();
            return;
        }
        const Answer next = script_.front();
        script_.pop_front();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && next.file) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (name == nullptr) {
                unexpected << "no name entry in " + dialog->windowTitle();
                dialog->reject();
                return;
            }
            // The dialog fills in its proposed name once its folder is read.
            QTest::qWait(300);
            name->setFocus();
            name->setText(next.text);
            // Pressed from an event of its own: a box the dialog opens then runs in a
            // loop of its own, where this timer can answer it too.
            QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
            return;
        }
        if (box != nullptr && !next.file) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text().remove('&') == next.text) {
                    button->click();
                    return;
                }
            }
        }
        unexpected << modal->windowTitle() + " (expected " + next.text + ")";
        modal->close();
    }

    QTimer timer_;
    std::deque<Answer> script_;
    QPointer<QWidget> handled_;
    QElapsedTimer since_handled_;
};

}  // namespace

class RealDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void file_dialogs_leave_nothing_behind();
};

void RealDialogsTest::file_dialogs_leave_nothing_behind() {
    QTemporaryDir work;
    const QString chen = work.filePath("Chen.ORV");
    const QString ng = work.filePath("Ng.ORV");
    write_bytes(chen, read_bytes(session_fixture("integer_scores.ORV")));
    write_bytes(ng, R"({"patient": {"first_name": "Li", "last_name": "Ng"}})");
    set_today_for_tests([] { return FIXED_TODAY; });
    {
        QWidget root;
        OrvelApp app(&root);  // with Qt's own dialogs
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        User user;

        user.type_path(chen);
        app.load_file_from_dialog();
        QCOMPARE(app.current_file, std::optional(chen));

        user.type_path(work.filePath("Chen 2.ORV"));
        user.click("OK");
        app.save_file_as();

        // Onto another patient's session: the program's question alone.
        user.type_path(ng);
        user.click("Replace");
        user.click("OK");
        app.save_file_as();
        QCOMPARE(read_session(ng).record->patient.last_name, std::string("Chen"));

        if (pdf_writer_available()) {
            user.type_path(work.filePath("Chen.pdf"));
            user.click("OK");
            app.save_as_pdf();
            QVERIFY(QFile::exists(work.filePath("Chen.pdf")));
        }
        QVERIFY(user.done());
        QCOMPARE(user.unexpected, QStringList());
        QStringList expected = {"Saved: File saved:\n" + work.filePath("Chen 2.ORV"),
                                "Replace session: Ng.ORV holds the session of Li Ng. Replace it "
                                "with the session of Li Chen (born 7/8/1960)?",
                                "Saved: File saved:\n" + ng};
        if (pdf_writer_available()) expected << "Saved: PDF saved:\n" + work.filePath("Chen.pdf");
        QCOMPARE(user.boxes, expected);
    }
    set_today_for_tests({});
    QCOMPARE(everything_under(fresh_home), QStringList());
    QCOMPARE(everything_under(fresh_config), QStringList());
}

// HOME and XDG_CONFIG_HOME name fresh, empty folders before Qt reads them. The
// font library may build a cache of the machine's fonts where their system cache
// is out of date: it goes to a folder of its own, which is not looked at.
int main(int argc, char** argv) {
    QTemporaryDir folders;
    for (const char* name : {"home", "config", "cache"}) {
        if (!folders.isValid() || !QDir(folders.path()).mkdir(name)) {
            qFatal("cannot make the fresh folders");
        }
    }
    fresh_home = folders.filePath("home");
    fresh_config = folders.filePath("config");
    qputenv("HOME", QFile::encodeName(fresh_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fresh_config));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folders.filePath("cache")));
    QApplication application(argc, argv);
    settle_pdf_availability();
    RealDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_real_dialogs.moc"
