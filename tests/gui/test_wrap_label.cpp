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

    void no_wrap_length_keeps_one_line() {
        const QString text = QString("word ").repeated(60).trimmed();
        WrapLabel label(text, 0);
        QCOMPARE(label.sizeHint().height(), QFontMetrics(label.font()).height());
    }
};

QTEST_MAIN(WrapLabelTest)
#include "test_wrap_label.moc"
