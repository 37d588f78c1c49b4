// The layout and test-type codes as the holders and session files keep them.
#include <QtTest>

#include "core/questionnaire/choices.h"

using namespace orvel;

class ChoicesTest : public QObject {
    Q_OBJECT

private slots:
    // Only the exact codes choose; anything else (a file edited by hand, no choice
    // yet) reads as one item per page and unaided only.
    void codes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("all_items");
        QTest::addColumn<bool>("both");
        QTest::newRow("all") << "all" << true << false;
        QTest::newRow("paged") << "paged" << false << false;
        QTest::newRow("both") << "both" << false << true;
        QTest::newRow("unaided") << "unaided" << false << false;
        QTest::newRow("not chosen") << "" << false << false;
        QTest::newRow("other case") << "All" << false << false;
        QTest::newRow("other case, test type") << "BOTH" << false << false;
        QTest::newRow("padded") << " both" << false << false;
    }

    void codes() {
        QFETCH(QString, code);
        QFETCH(bool, all_items);
        QFETCH(bool, both);
        const std::string text = code.toStdString();
        QCOMPARE(layout_for_code(text) == Layout::all, all_items);
        QCOMPARE(test_type_for_code(text) == TestType::both, both);
        QCOMPARE(is_both(text), both);
    }
};

QTEST_APPLESS_MAIN(ChoicesTest)
#include "test_choices.moc"
