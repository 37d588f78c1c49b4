// Labels that wrap at a length in pixels.
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QtTest>

#include "gui/app/wrap_label.h"

using orvel::WrapLabel;

namespace {

// The font of the current row of a table with the columns point_size and bold.
QFont row_font() {
    QFETCH(int, point_size);
    QFETCH(bool, bold);
    QFont font("Segoe UI", point_size);
    font.setBold(bold);
    return font;
}

}  // namespace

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

    // The label paints its text from the lines it laid out when it measured it:
    // what it paints must be what Qt's own label paints for the same text in the
    // same space, taller or shorter than the text, at one size after another.
    void paints_what_a_qt_label_paints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("point_size");
        QTest::addColumn<bool>("bold");
        const QString item =
            "7. You are talking with a friend in a quiet room and the radio "
            "is playing in the next room; you follow what your friend says.";
        QTest::newRow("an item, 13 points") << item << 13 << false;
        QTest::newRow("an item, 26 points") << item << 26 << false;
        QTest::newRow("bold, 11 points") << item << 11 << true;
        QTest::newRow("one short line") << "Never (1%)" << 13 << false;
        QTest::newRow("a line break")
            << "First line\nsecond line, longer than the first" << 13 << false;
        QTest::newRow("a word longer than the line")
            << "Supercalifragilisticexpialidociouslylongwordthatwillnotfit and more" << 19 << false;
        QTest::newRow("spaces at the ends") << "  spaced   out   words   " << 15 << false;
    }

    void paints_what_a_qt_label_paints() {
        QFETCH(QString, text);
        QFETCH(int, point_size);
        const QFont font = row_font();
        WrapLabel label(text, 300);
        label.setFont(font);
        QLabel plain(text);
        plain.setFont(font);
        plain.setTextFormat(Qt::PlainText);
        plain.setWordWrap(true);
        plain.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int margin : {0, 5}) {  // the text clipped to the space inside the margin
            label.setMargin(margin);
            plain.setMargin(margin);
            const QSize hint = label.sizeHint();
            for (const QSize size :
                 {hint, hint + QSize(0, 37), QSize(hint.width(), hint.height() / 2),
                  QSize(hint.width() * 2 / 3, hint.height() * 2), QSize(180, 90)}) {
                label.heightForWidth(size.width());  // measured at that width first
                label.resize(size);
                plain.resize(size);
                QCOMPARE(label.grab().toImage(), plain.grab().toImage());
            }
        }
        QFont larger = font;  // a rescale: laid out again at the new size
        larger.setPointSize(point_size + 7);
        label.setFont(larger);
        plain.setFont(larger);
        label.resize(label.sizeHint());
        plain.resize(label.size());
        QCOMPARE(label.grab().toImage(), plain.grab().toImage());
    }

    // Labels of the same text, font and width share their lines (a page built
    // again lays out what the page before it did). Each still follows its own
    // changes: a label given a larger font or a new text grows, the one that shared
    // its lines stays as it was, and each paints what a Qt label paints.
    void labels_that_share_lines_follow_their_own_changes_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a larger font") << "font";
        QTest::newRow("another text") << "text";
        QTest::newRow("another wrap length") << "wrap";
    }

    void labels_that_share_lines_follow_their_own_changes() {
        QFETCH(QString, change);
        const QString item =
            "3. You are in a busy shop and the assistant speaks to you from behind the "
            "counter while music plays; you understand what is said.";
        auto like_qt = [](const WrapLabel& label) {
            QLabel plain(label.text());
            plain.setFont(label.font());
            plain.setTextFormat(Qt::PlainText);
            plain.setWordWrap(true);
            plain.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            plain.resize(label.size());
            return plain.grab().toImage();
        };
        WrapLabel first(item, 300);
        WrapLabel second(item, 300);
        for (WrapLabel* label : {&first, &second}) {
            label->setFont(QFont("Segoe UI", 13));
            label->resize(label->sizeHint());
        }
        const QSize before = first.sizeHint();
        QCOMPARE(second.sizeHint(), before);
        QCOMPARE(second.grab().toImage(), first.grab().toImage());

        if (change == "font") {
            second.setFont(QFont("Segoe UI", 24));
        } else if (change == "text") {
            second.setText(item + " " + item);
        } else {
            second.set_wrap_length(150);
        }
        second.resize(second.sizeHint());
        QVERIFY(second.sizeHint().height() > before.height());
        QCOMPARE(first.sizeHint(), before);
        QCOMPARE(first.grab().toImage(), like_qt(first));
        QCOMPARE(second.grab().toImage(), like_qt(second));
    }

    // Where a label is set up otherwise than the program's labels are, or its text
    // holds what Qt lays out apart, it still paints what Qt's label paints.
    void paints_what_a_qt_label_paints_when_set_up_otherwise_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("setting");
        const QString item =
            "3. You hear the doorbell from another room while the "
            "kettle is boiling and the television is on.";
        QTest::newRow("a frame") << item << "frame";
        QTest::newRow("an indent") << item << "indent";
        QTest::newRow("centred") << item << "centred";
        QTest::newRow("at the top") << item << "top";
        QTest::newRow("a tab") << "Before\tafter, and then a few more words to wrap"
                               << "";
        QTest::newRow("an ampersand") << "Tom & Jerry, and a few more words to wrap the line"
                                      << "";
        QTest::newRow("right to left") << QString::fromUtf8(
                                              "\u05e9\u05dc\u05d5\u05dd "
                                              "\u05e2\u05d5\u05dc\u05dd")
                                              .repeated(6)
                                       << "";
    }

    void paints_what_a_qt_label_paints_when_set_up_otherwise() {
        QFETCH(QString, text);
        QFETCH(QString, setting);
        WrapLabel label(text, 220);
        QLabel plain(text);
        plain.setTextFormat(Qt::PlainText);
        plain.setWordWrap(true);
        plain.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (QLabel* each : {static_cast<QLabel*>(&label), &plain}) {
            each->setFont(QFont("Segoe UI", 13));
            if (setting == "frame") each->setFrameShape(QFrame::Box);
            if (setting == "indent") each->setIndent(12);
            if (setting == "centred") each->setAlignment(Qt::AlignCenter);
            if (setting == "top") each->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        const QSize size = label.sizeHint() + QSize(0, 30);
        label.heightForWidth(size.width());
        label.resize(size);
        plain.resize(size);
        QCOMPARE(label.grab().toImage(), plain.grab().toImage());
    }

    // The sizes it measures from its own lines are the sizes Qt measures.
    void measures_what_qt_measures_data() { paints_what_a_qt_label_paints_data(); }

    void measures_what_qt_measures() {
        QFETCH(QString, text);
        const QFont font = row_font();
        WrapLabel label(text, 300);
        label.setFont(font);
        const QFontMetrics metrics(font);
        for (int width : {300, 211, 90, 1}) {
            const QRect bounds =
                metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                     Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextWordWrap, text);
            QCOMPARE(label.heightForWidth(width), std::max(bounds.height(), metrics.height()));
        }
        const QRect bounds = metrics.boundingRect(
            QRect(0, 0, 300, 1 << 20), Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextWordWrap, text);
        QCOMPARE(label.sizeHint(),
                 QSize(bounds.width(), std::max(bounds.height(), metrics.height())));
    }

    // Without a wrap length the label lays out and paints its text itself too: its
    // sizes and its pixels must be those of Qt's label that does not wrap, in more
    // room than the text needs or less, and after a change of font.
    void unwrapped_label_paints_and_measures_what_a_qt_label_does_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("point_size");
        QTest::addColumn<bool>("bold");
        QTest::newRow("a letter") << "A" << 13 << false;
        QTest::newRow("an answer, 26 points") << "Almost Always (87%)" << 26 << false;
        QTest::newRow("a heading") << QString::fromUtf8("Unaided (A\u2013G)") << 13 << false;
        QTest::newRow("a bold title") << "ORVEL Items" << 18 << true;
        QTest::newRow("a line break") << "First line\nsecond line, longer" << 13 << false;
        QTest::newRow("spaces at the ends") << "  spaced   out  " << 15 << false;
    }

    void unwrapped_label_paints_and_measures_what_a_qt_label_does() {
        QFETCH(QString, text);
        QFETCH(int, point_size);
        const QFont font = row_font();
        WrapLabel label(text, 0);
        QLabel plain(text);
        for (QLabel* each : {static_cast<QLabel*>(&label), &plain}) each->setFont(font);
        QCOMPARE(label.sizeHint(), plain.sizeHint());
        QCOMPARE(label.minimumSizeHint(), plain.minimumSizeHint());
        for (int margin : {0, 4}) {
            label.setMargin(margin);
            plain.setMargin(margin);
            const QSize hint = plain.sizeHint();
            for (const QSize size :
                 {hint, hint + QSize(40, 25), QSize(hint.width() / 2, hint.height()),
                  QSize(hint.width(), hint.height() / 2)}) {
                label.resize(size);
                plain.resize(size);
                QCOMPARE(label.grab().toImage(), plain.grab().toImage());
            }
        }
        QFont larger = font;  // a rescale
        larger.setPointSize(point_size + 7);
        label.setFont(larger);
        plain.setFont(larger);
        QCOMPARE(label.sizeHint(), plain.sizeHint());
        label.resize(plain.sizeHint());
        plain.resize(plain.sizeHint());
        QCOMPARE(label.grab().toImage(), plain.grab().toImage());
    }

    // A label keeps the pixels it painted over one colour and copies them when it
    // paints the same lines again. What it paints must still be what Qt's label
    // paints after each change of what goes into those pixels: the colour of the
    // text, the colour under it, the text, the size, and a background of more than
    // one colour, where nothing kept serves.
    void kept_pixels_follow_every_change_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("text colour") << "pen";
        QTest::newRow("colour under it") << "under";
        QTest::newRow("text") << "text";
        QTest::newRow("size") << "size";
        QTest::newRow("a striped background") << "stripes";
    }

    void kept_pixels_follow_every_change() {
        QFETCH(QString, change);
        const QString item =
            "5. You are at a family dinner and several people talk at once; you "
            "follow the person next to you.";
        // A parent that paints a stripe under the label's text once asked to.
        class Row : public QWidget {
        public:
            bool stripes = false;

        protected:
            void paintEvent(QPaintEvent*) override {
                if (!stripes) return;
                QPainter painter(this);
                painter.fillRect(QRect(0, height() / 3, width(), 3), QColor(200, 220, 240));
            }
        };
        struct Shown {
            Row row;
            QLabel* label;
        };
        auto set_under = [](QWidget& row, const QColor& colour) {
            QPalette palette = row.palette();
            palette.setColor(QPalette::Window, colour);
            row.setPalette(palette);
            row.setAutoFillBackground(true);
        };
        Shown wrap;
        Shown plain;
        wrap.label = new WrapLabel(item, 300, &wrap.row);
        auto* qt_label = new QLabel(item, &plain.row);
        qt_label->setTextFormat(Qt::PlainText);
        qt_label->setWordWrap(true);
        qt_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        plain.label = qt_label;
        for (Shown* shown : {&wrap, &plain}) {
            set_under(shown->row, Qt::white);
            shown->label->setFont(QFont("Segoe UI", 13));
            shown->label->move(7, 5);
            shown->label->resize(wrap.label->sizeHint());
            shown->row.resize(wrap.label->sizeHint() + QSize(20, 15));
        }
        // Painted twice: the second paint copies what the first kept.
        for (int i = 0; i < 2; ++i) QCOMPARE(wrap.row.grab().toImage(), plain.row.grab().toImage());

        for (Shown* shown : {&wrap, &plain}) {
            if (change == "pen") {
                QPalette palette = shown->label->palette();
                palette.setColor(QPalette::WindowText, QColor(160, 20, 20));
                shown->label->setPalette(palette);
            } else if (change == "under") {
                set_under(shown->row, QColor(250, 240, 200));
            } else if (change == "text") {
                shown->label->setText("12. " + item);
            } else if (change == "size") {
                shown->label->resize(shown->label->size() + QSize(0, 30));
                shown->row.resize(shown->row.size() + QSize(0, 30));
            } else {
                shown->row.stripes = true;
            }
        }
        const QImage changed = wrap.row.grab().toImage();
        QCOMPARE(changed, plain.row.grab().toImage());
        QCOMPARE(wrap.row.grab().toImage(), changed);
    }

    void no_wrap_length_keeps_one_line() {
        const QString text = QString("word ").repeated(60).trimmed();
        WrapLabel label(text, 0);
        QCOMPARE(label.sizeHint().height(), QFontMetrics(label.font()).height());
    }
};

QTEST_MAIN(WrapLabelTest)
#include "test_wrap_label.moc"
