// Labels that wrap at a length in pixels.
#include <QFontMetrics>
#include <QtTest>

#include "gui/app/wrap_label.h"

using orvel::WrapLabel;

class WrapLabelTest : public QObject {
    Q_OBJECT

private slots:
    void short_text_keeps_its_own_width() {
        WrapLabel label("Short", 400);
        QCOMPARE(label.sizeHint().width(),
                 QFontMetrics(label.font()).boundingRect("Short").width());
    }

    void long_text_breaks_within_the_wrap_length() {
        const QString text = QString("word ").repeated(60).trimmed();
        WrapLabel label(text, 200);
        const QFontMetrics metrics(label.font());
        QVERIFY(label.sizeHint().width() <= 200);
        QVERIFY(label.sizeHint().height() >= 3 * metrics.height());
        label.set_wrap_length(800);
        QVERIFY(label.sizeHint().width() <= 800);
        QVERIFY(label.sizeHint().width() > 200);
    }

    // The label keeps the sizes it measured; a new text, font or wrap length must
    // give the sizes a label made with them from the start gives.
    void sizes_follow_every_change_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("text") << "text";
        QTest::newRow("font") << "font";
        QTest::newRow("wrap length") << "wrap";
        QTest::newRow("no wrapping") << "none";
    }

    void sizes_follow_every_change() {
        QFETCH(QString, change);
        const QString text = QString("word ").repeated(40).trimmed();
        WrapLabel label(text, 300);
        label.sizeHint();
        label.heightForWidth(200);

        WrapLabel fresh(text, 300);
        if (change == "text") {
            label.setText(text + " " + text);
            fresh.setText(text + " " + text);
        } else if (change == "font") {
            QFont large = label.font();
            large.setPointSize(large.pointSize() * 2);
            label.setFont(large);
            fresh.setFont(large);
        } else {
            const int wrap = change == "wrap" ? 500 : 0;
            label.set_wrap_length(wrap);
            fresh.set_wrap_length(wrap);
        }
        QCOMPARE(label.sizeHint(), fresh.sizeHint());
        QCOMPARE(label.minimumSizeHint(), fresh.minimumSizeHint());
        QCOMPARE(label.heightForWidth(200), fresh.heightForWidth(200));
    }

    void no_wrap_length_keeps_one_line() {
        const QString text = QString("word ").repeated(60).trimmed();
        WrapLabel label(text, 0);
        QCOMPARE(label.sizeHint().height(), QFontMetrics(label.font()).height());
    }
};

QTEST_MAIN(WrapLabelTest)
#include "test_wrap_label.moc"
