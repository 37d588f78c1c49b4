// Every file of the shared JSON parsing suite through the open path: "n_" files
// (not JSON) are refused, "y_" files (JSON) are opened or refused for not being a
// session, "i_" files (either) never crash or hang; a refusal changes nothing.
#include <QDir>
#include <QLabel>
#include <QtTest>

#include "support/app_fixture.h"
#include "support/session_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

QString suite_dir() {
    const QByteArray shared = qgetenv("ORVEL_SHARED_DIR");
    if (shared.isEmpty()) return {};
    const QString dir = QString::fromLocal8Bit(shared) + "/testdata/jsontestsuite/test_parsing";
    return QDir(dir).exists() ? dir : QString();
}

}  // namespace

class TestJsonPeerSuite : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { fixture_.reset(); }
    void every_file_data();
    void every_file();

private:
    std::unique_ptr<AppFixture> fixture_;
};

void TestJsonPeerSuite::initTestCase() { fixture_ = std::make_unique<AppFixture>(); }

void TestJsonPeerSuite::every_file_data() {
    QTest::addColumn<QString>("file");
    const QString dir = suite_dir();
    if (dir.isEmpty()) {
        QTest::newRow("suite absent") << QString();
        return;
    }
    const QStringList names = QDir(dir).entryList({"*.json"}, QDir::Files, QDir::Name);
    for (const QString& name : names) QTest::newRow(qPrintable(name)) << dir + "/" + name;
}

void TestJsonPeerSuite::every_file() {
    QFETCH(QString, file);
    if (file.isEmpty()) {
        QSKIP(
            "The JSON parsing suite (testdata/jsontestsuite/test_parsing under "
            "ORVEL_SHARED_DIR) is not there.");
    }
    AppFixture& f = *fixture_;
    OrvelApp& app = f.app();
    // A session in progress that any change would show in.
    fill_session(app);
    app.current_file = QString("/earlier/session.ORV");
    app.lbl_loaded_info->setText("Loaded file:\n/earlier/session.ORV");
    f.select_tab(Tab::open);
    f.dialogs().clear();
    const SessionSnapshot before = snapshot(app);

    open_session(f, file);

    const QString kind = QFileInfo(file).fileName().left(2);
    const auto messages = f.dialogs().messages();
    const bool refused = !messages.isEmpty() && messages.front().title == "Error";
    if (refused) {
        QCOMPARE(messages.size(), 1);
        const QString text = messages.front().text;
        QVERIFY2(text.startsWith("Could not open file:\nThe file "), qPrintable(text));
        QVERIFY2(snapshot(app) == before, "a refused file changed the session");
    } else {
        QCOMPARE(app.current_file, std::optional<QString>(file));
        QCOMPARE(app.lbl_loaded_info->text(), "Loaded file:\n" + file);
        QCOMPARE(app.notebook->currentIndex(), tab_index(Tab::patient));
    }

    if (kind == "n_") QVERIFY2(refused, "a file that is not JSON was opened");
    if (kind == "y_" && refused) {
        // JSON text is never refused as anything but a file of another shape.
        QVERIFY2(messages.front().text.contains("is not an ORVEL session"),
                 qPrintable(messages.front().text));
    }
}

QTEST_MAIN(TestJsonPeerSuite)
#include "test_json_peer_suite.moc"
