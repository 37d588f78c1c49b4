// The page font sizes for a window size.
#include <QtTest>

#include "core/scaling/font_sizes.h"

using orvel::font_sizes_for;
using orvel::FontSizes;

// Feeds window sizes in pixels and the three expected font sizes to font_sizes_for, one row at a
// time, and compares the whole FontSizes. The rows together pin the rule: the smaller of the width
// and height ratios to 950 by 650 scales 18, 13 and 10, a fraction is dropped, and 12, 10 and 8
// are the floors.
class FontSizesTest : public QObject {
    Q_OBJECT

private slots:
    void sizes_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("small");
        QTest::newRow("start size") << 950 << 650 << 18 << 13 << 10;
        QTest::newRow("minimum size") << 900 << 550 << 15 << 11 << 8;
        // The label would be 13 * 1.5 = 19.5 and must come out as 19, not 20.
        QTest::newRow("1.5 times") << 1425 << 975 << 27 << 19 << 15;
        QTest::newRow("twice") << 1900 << 1300 << 36 << 26 << 20;
        QTest::newRow("twice the width alone") << 1900 << 650 << 18 << 13 << 10;
        QTest::newRow("twice the height alone") << 950 << 1300 << 18 << 13 << 10;
        QTest::newRow("a reported width of 0") << 0 << 650 << 12 << 10 << 8;
        QTest::newRow("a reported height of 0") << 950 << 0 << 12 << 10 << 8;
        QTest::newRow("negative") << -5 << -5 << 12 << 10 << 8;
        QTest::newRow("no upper limit") << 9500 << 6500 << 180 << 130 << 100;
    }

    void sizes() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, title);
        QFETCH(int, label);
        QFETCH(int, small);
        QCOMPARE(font_sizes_for(width, height), (FontSizes{title, label, small}));
    }
};

QTEST_APPLESS_MAIN(FontSizesTest)
#include "test_font_sizes.moc"
