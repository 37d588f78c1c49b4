// Every text stays readable whatever colour scheme the desktop hands the program:
// under a light, a dark and a high-contrast palette, each text drawn on every page
// (labels, buttons, entries, radio buttons, boxes, group titles, tabs, the status
// bar, the chart's texts) stands at least 4.5 : 1 (WCAG 2 AA) against the colour
// behind it. The text's colour is the one its widget paints it with; the colour
// behind it is read from the widget as drawn.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QtTest>

#include <cmath>
#include <variant>

#include "gui/pages/norms_chart_view.h"
#include "support/app_fixture.h"
#include "support/sample_session.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Paints the program under several desktop palettes and measures how far each text stands out from
// what lies behind it. texts_drawn walks the visible widgets and pairs a text's colour with the
// commonest colour that colour_behind counts in a grab of the widget; contrast then turns the pair
// into a ratio by way of luminance. The application palette is shared state: each test sets it
// before building its fixture and puts it back once the fixture is gone. The page test gathers its
// failures and reports them together, while the calendar test stops at the first.
double luminance(const QColor& colour) {
    auto channel = [](double c) {
        // Undoes the sRGB curve, which is a straight line near black and a power above that. A
        // channel at 0.5 gives about 0.214, not 0.5, so averaging the raw values would misjudge
        // mid tones.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The lighter colour goes on top, so the order of the arguments doesn't matter. The result runs
// from 1 for equal colours to 21 for black on white (1.05 / 0.05), and the added 0.05 keeps the
// divisor above zero.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that covers most of `area` of `image`: what a text there stands on.
QColor colour_behind(const QImage& image, const QRect& area) {
    // Counts exact colours. The smoothed edges of letters scatter over many shades with few pixels
    // each, so a plain fill outnumbers them.
    QHash<QRgb, int> counts;
    // Clipped because a pixel outside the image can't be read. If nothing is left, the loops don't
    // run and the result is black.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // The alpha bits are forced on, so pixels that differ only in alpha count as one colour.
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    QRgb most = 0;
    // Starts below any count, so the first entry is taken. On a tie the entry met first stays, and
    // a QHash has no fixed order.
    int seen = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > seen) {
            seen = it.value();
            most = it.key();
        }
    }
    return QColor(most);
}

// A desktop's palettes, standing for what its colour scheme gives a Qt program.
QPalette light_palette() { return QPalette(QColor(239, 239, 239)); }

// setColor without a colour group sets the role for the active, inactive and disabled groups
// alike, so disabled text has the same colour as enabled text here. Window text on the window
// colour comes to about 10.6 : 1.
QPalette dark_palette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor("#353535"));
    p.setColor(QPalette::WindowText, QColor("#eeeeec"));
    p.setColor(QPalette::Base, QColor("#2d2d2d"));
    p.setColor(QPalette::AlternateBase, QColor("#3a3a3a"));
    p.setColor(QPalette::Text, QColor("#eeeeec"));
    p.setColor(QPalette::Button, QColor("#454545"));
    p.setColor(QPalette::ButtonText, QColor("#eeeeec"));
    p.setColor(QPalette::Highlight, QColor("#15539e"));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor("#262626"));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor("#919190"));
    p.setColor(QPalette::Light, QColor("#505050"));
    p.setColor(QPalette::Mid, QColor("#2a2a2a"));
    p.setColor(QPalette::Dark, QColor("#1b1b1b"));
    return p;
}

// Yellow on black gives (0.9278 + 0.05) / 0.05, about 19.6 : 1, so a failure under this palette
// points to a colour that didn't come from it.
QPalette high_contrast_palette() {
    QPalette p;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase,
                      QPalette::ToolTipBase}) {
        p.setColor(role, Qt::black);
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                      QPalette::ToolTipText, QPalette::BrightText}) {
        p.setColor(role, QColor("#ffff00"));
    }
    // Selections turn the scheme round, with dark text on a bright fill: black on cyan is about
    // 16.7 : 1.
    p.setColor(QPalette::Highlight, QColor("#00ffff"));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// One text with the two colours its ratio is made from. The description only serves the failure
// message.
struct Text {
    QString what;
    QColor colour;  // the text's
    QColor behind;
};

// Each text drawn by a visible, enabled widget under `top`. A disabled control's
// text is meant to read faint, and is not counted.
QList<Text> texts_drawn(QWidget* top) {
    QList<Text> texts;
    // Takes the area in the widget's own coordinates and the role its text is painted with, and
    // appends one entry unless the text is blank or the widget hidden or disabled.
    auto add = [&](QWidget* widget, const QString& text, QPalette::ColorRole role,
                   const QRect& area) {
        if (text.trimmed().isEmpty() || !widget->isVisible() || !widget->isEnabled()) return;
        const QImage image = widget->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // A grab has device pixels while the area is in logical ones. At a ratio of 2, a 100 x 20
        // area at (3, 3) becomes 200 x 40 at (6, 6); without this the count would cover the wrong
        // part.
        const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
        texts.append(
            {QString("%1 %2 \"%3\"")
                 .arg(widget->metaObject()->className(), widget->objectName(), text.left(40)),
             widget->palette().color(role), colour_behind(image, pixels)});
    };
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        // Pages that aren't showing drop out here, which is why the caller has to select each tab
        // before calling.
        if (!widget->isVisible()) continue;
        QStyle* style = widget->style();
        // The first matching branch handles the widget, and a widget of no listed kind adds
        // nothing.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(label, label->text(), label->foregroundRole(), label->contentsRect());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // Push buttons have a contents rectangle of their own. The other buttons use the radio
            // button's, which leaves the round indicator out of the count.
            QStyleOptionButton option;
            option.initFrom(button);
            const auto element = qobject_cast<QPushButton*>(button) != nullptr
                                     ? QStyle::SE_PushButtonContents
                                     : QStyle::SE_RadioButtonContents;
            add(button, button->text(), button->foregroundRole(),
                style->subElementRect(element, &option, button));
        } else if (auto* entry = qobject_cast<QLineEdit*>(widget)) {
            // Drawn in by 3 pixels on each side to keep the entry's frame out of the count.
            add(entry, entry->text(), QPalette::Text, entry->rect().adjusted(3, 3, -3, -3));
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // The edit field part leaves out the arrow, so only the ground under the current text
            // is counted.
            QStyleOptionComboBox option;
            option.initFrom(box);
            add(box, box->currentText(), QPalette::ButtonText,
                style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                      box));
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            // The style measures the label from the option's text, and initFrom fills in only the
            // general fields, so the title has to be set by hand.
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            add(group, group->title(), QPalette::WindowText,
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                      group));
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            // Each tab is judged over its own rectangle, since the selected tab may be filled
            // differently from the others.
            for (int i = 0; i < tabs->count(); ++i) {
                add(tabs, tabs->tabText(i), QPalette::WindowText, tabs->tabRect(i));
            }
        } else if (auto* chart = dynamic_cast<NormsChartView*>(widget)) {
            // The chart's texts carry their own colours instead of a palette role, so they bypass
            // add. They are all measured against the commonest colour of the whole chart, not the
            // spot where each one stands.
            for (const ChartShape& shape : chart->chart().shapes) {
                if (const auto* text = std::get_if<ChartText>(&shape)) {
                    const QColor colour(text->colour.red, text->colour.green, text->colour.blue);
                    const QImage image = chart->grab().toImage();
                    texts.append({"chart \"" + QString::fromStdString(text->text) + "\"", colour,
                                  colour_behind(image, image.rect())});
                }
            }
        }
    }
    return texts;
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    // Three palettes times two layouts make six rows, and the test below runs once for each.
    void every_text_is_readable_data() {
        QTest::addColumn<QPalette>("desktop");
        QTest::addColumn<QString>("layout");
        QTest::newRow("light, all items") << light_palette() << "all";
        QTest::newRow("light, one item per page") << light_palette() << "paged";
        QTest::newRow("dark, all items") << dark_palette() << "all";
        QTest::newRow("dark, one item per page") << dark_palette() << "paged";
        QTest::newRow("high contrast, all items") << high_contrast_palette() << "all";
        QTest::newRow("high contrast, one item per page") << high_contrast_palette() << "paged";
    }

    // Each tab in turn, with a filled-in session (scores, chart and all), and the
    // status bar with it.
    void every_text_is_readable() {
        QFETCH(QPalette, desktop);
        QFETCH(QString, layout);
        const QPalette before = QApplication::palette();
        // Set before the fixture exists, so the window is built under this palette as it would be
        // on such a desktop. The inner block destroys the fixture before the old palette returns.
        QApplication::setPalette(desktop);
        {
            AppFixture f;
            fill_session(f.app());
            f.app().var_layout.set(layout);
            QStringList unreadable;
            int counted = 0;
            for (Tab tab : EVERY_TAB) {
                f.select_tab(tab);
                // Lets pending layout and paint events run, so the rectangles and grabs belong to
                // the tab just selected.
                QCoreApplication::processEvents();
                for (const Text& text : texts_drawn(&f.root())) {
                    ++counted;
                    const double ratio = contrast(text.colour, text.behind);
                    if (ratio < 4.5) {
                        // Grey #808080 on white, for instance, would be listed as "#808080 on
                        // #ffffff: 3.95 : 1".
                        unreadable << QString("tab %1: %2, %3 on %4: %5 : 1")
                                          .arg(tab_index(tab))
                                          .arg(text.what, text.colour.name(), text.behind.name())
                                          .arg(ratio, 0, 'f', 2);
                    }
                }
            }
            // Without this, a walk that found no text at all would pass.
            QVERIFY(counted > 0);
            // Each line begins with its tab, so this merges repeats within one tab; a text outside
            // the pages is still listed under every tab where it fails.
            unreadable.removeDuplicates();
            QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("\n")));
        }
        QApplication::setPalette(before);
    }

    void the_date_pickers_days_are_readable_data() {
        QTest::addColumn<QPalette>("desktop");
        QTest::newRow("light") << light_palette();
        QTest::newRow("dark") << dark_palette();
        QTest::newRow("high contrast") << high_contrast_palette();
    }

    // The days of the month, the weekend's and those of the months around it (which
    // can be picked too), against the calendar as drawn.
    void the_date_pickers_days_are_readable() {
        QFETCH(QPalette, desktop);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(desktop);
        {
            AppFixture f;
            f.app().open_dob_calendar();
            auto* calendar = f.find<QCalendarWidget>("dob_calendar");
            QVERIFY(calendar != nullptr);
            // Runs the event loop until the calendar shows, as a hidden one would have no settled
            // size to grab.
            QTRY_VERIFY(calendar->isVisible());
            auto* days = calendar->findChild<QAbstractItemView*>();
            QVERIFY(days != nullptr);
            // One ground is taken for the whole grid: the commonest colour of its viewport.
            const QImage drawn = days->viewport()->grab().toImage();
            const QColor behind = colour_behind(drawn, drawn.rect());
            // A weekday's format may set no foreground. Its brush then has no style and its colour
            // means nothing, so the view's own text colour is used instead.
            auto text_of = [&](Qt::DayOfWeek day) {
                const QBrush brush = calendar->weekdayTextFormat(day).foreground();
                return brush.style() == Qt::NoBrush ? days->palette().color(QPalette::Text)
                                                    : brush.color();
            };
            // The calendar paints days outside the shown month in the disabled text colour, though
            // they can be clicked.
            const QList<std::pair<QString, QColor>> texts = {
                {"Monday", text_of(Qt::Monday)},
                {"Saturday", text_of(Qt::Saturday)},
                {"Sunday", text_of(Qt::Sunday)},
                {"another month", calendar->palette().color(QPalette::Disabled, QPalette::Text)}};
            for (const auto& [what, colour] : texts) {
                QVERIFY2(
                    contrast(colour, behind) >= 4.5,
                    qPrintable(QString("%1: %2 on %3").arg(what, colour.name(), behind.name())));
            }
        }
        QApplication::setPalette(before);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(ContrastTest)
#include "test_contrast.moc"
