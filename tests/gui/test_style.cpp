// The themed style draws widgets of equal colours with one palette, so that what it
// keeps in the pixmap cache under the palette's key serves every page built anew;
// and it draws long elements in pieces, with the same pixels.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/app/layout_helpers.h"
#include "gui/app/style.h"

namespace {

// Fusion, noting the palette key of every combo box it draws.
class PaletteKeys : public QProxyStyle {
public:
    PaletteKeys() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_ComboBox) keys.push_back(option->palette.cacheKey());
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable std::vector<qint64> keys;
};

// A page of its own: a frame in `colour` holding a combo box drawn by `style`.
void draw_page(QStyle* style, const QColor& colour) {
    QFrame page;
    orvel::set_background(&page, colour);
    auto* box = new QComboBox(&page);
    box->addItem("A");
    box->setStyle(style);
    box->grab();
}

// Fusion, noting the painter's clip each time it draws the tab widget's frame, a
// scroll bar or a group box.
class PieceClips : public QProxyStyle {
public:
    PieceClips() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameTabWidget) note(painter, option->rect);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_ScrollBar || control == CC_GroupBox) note(painter, option->rect);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable std::vector<QRect> clips;

private:
    // What the element may paint of its rectangle: its clip, on its device.
    void note(QPainter* painter, const QRect& element) const {
        const QPaintDevice* device = painter->device();
        QRect area = painter->deviceTransform().inverted().mapRect(
                         QRect(0, 0, device->width(), device->height())) &
                     element;
        if (painter->hasClipping()) area &= painter->clipBoundingRect().toAlignedRect();
        clips.push_back(area);
    }
};

// `widget` drawn by `style` (the widget alone, its children keep theirs) over the
// area `region`, or all of it.
QImage drawn(QWidget* widget, QStyle* style, const QRegion& region) {
    widget->setStyle(style);
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    widget->render(&image, QPoint(), region);
    return image;
}

// The greatest difference of two images in any channel of any pixel.
int greatest_difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    int greatest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            greatest =
                std::max({greatest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return greatest;
}

// The long elements of a page, each in a window of its own.
std::unique_ptr<QWidget> long_element(const QString& kind) {
    if (kind == "tab widget") {
        auto tabs = std::make_unique<QTabWidget>();
        auto* page = new QWidget;
        auto* inside = new QFrame;  // an opaque page leaves only the frame's edges to paint
        orvel::set_background(inside, QColor("#f7efe3"));
        (new QVBoxLayout(page))->addWidget(inside);
        page->layout()->setContentsMargins(0, 0, 0, 0);
        tabs->addTab(page, "Items");
        tabs->addTab(new QWidget, "Results");
        tabs->resize(900, 600);
        return tabs;
    }
    if (kind.endsWith("scroll bar")) {
        const bool down = kind.startsWith("vertical");
        auto bar = std::make_unique<QScrollBar>(down ? Qt::Vertical : Qt::Horizontal);
        bar->setRange(0, 1000);
        bar->setValue(300);
        bar->resize(down ? QSize(16, 700) : QSize(870, 16));
        return bar;
    }
    auto box = std::make_unique<QGroupBox>("Unaided");
    auto* column = new QVBoxLayout(box.get());
    for (int i = 0; i < 7; ++i) column->addWidget(new QRadioButton(QString("Answer %1").arg(i)));
    box->resize(380, 420);
    return box;
}

}  // namespace

class StyleTest : public QObject {
    Q_OBJECT

private slots:
    void pages_built_anew_draw_with_the_same_palette() {
        auto* keys = new PaletteKeys;
        const std::unique_ptr<QStyle> style(orvel::share_palettes(keys));
        draw_page(style.get(), Qt::white);
        draw_page(style.get(), Qt::white);
        QCOMPARE(keys->keys.size(), std::size_t{2});
        QCOMPARE(keys->keys[0], keys->keys[1]);
    }

    void other_colours_draw_with_another_palette() {
        auto* keys = new PaletteKeys;
        const std::unique_ptr<QStyle> style(orvel::share_palettes(keys));
        draw_page(style.get(), Qt::white);
        draw_page(style.get(), QColor("#f7efe3"));
        QCOMPARE(keys->keys.size(), std::size_t{2});
        QVERIFY(keys->keys[0] != keys->keys[1]);
    }

    // A palette shared by widgets of equal colours still draws each widget in the
    // colours of its own state: a disabled button greyed, an enabled one not,
    // whichever of the two was drawn first.
    void shared_palettes_keep_each_widgets_state_data() {
        QTest::addColumn<bool>("disabled_first");
        QTest::newRow("the enabled button first") << false;
        QTest::newRow("the disabled button first") << true;
    }

    void shared_palettes_keep_each_widgets_state() {
        QFETCH(bool, disabled_first);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
        const std::unique_ptr<QStyle> shared(
            orvel::share_palettes(QStyleFactory::create("Fusion")));
        auto card = [](QStyle* style, bool disabled_first) {
            QFrame frame;
            orvel::set_background(&frame, Qt::white);
            auto* column = new QVBoxLayout(&frame);
            QPushButton* buttons[2] = {new QPushButton("Previous"), new QPushButton("Next")};
            for (QPushButton* button : buttons) {
                button->setStyle(style);
                column->addWidget(button);
            }
            buttons[disabled_first ? 0 : 1]->setEnabled(false);
            frame.resize(200, 90);
            return frame.grab().toImage();
        };
        QCOMPARE(card(shared.get(), disabled_first), card(fusion.get(), disabled_first));
    }

    // Qt's raster engine hands long translucent or gradient fills to its thread
    // pool; the pieces are short enough for it to fill them at once. Each piece
    // must draw the pixels the whole element would, under any painted area.
    void long_elements_draw_the_same_pixels_in_pieces_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("down");  // pieces cut across its height, else its width
        // The greatest difference in a channel: where a piece cuts the faint edge of
        // a horizontal scroll bar's groove, its first corner comes out two units
        // darker.
        QTest::addColumn<int>("tolerance");
        QTest::newRow("tab widget frame") << "tab widget" << true << 0;
        QTest::newRow("vertical scroll bar") << "vertical scroll bar" << true << 0;
        QTest::newRow("horizontal scroll bar") << "horizontal scroll bar" << false << 2;
        QTest::newRow("group box") << "group box" << true << 0;
    }

    void long_elements_draw_the_same_pixels_in_pieces() {
        QFETCH(QString, kind);
        QFETCH(bool, down);
        QFETCH(int, tolerance);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
        auto* clips = new PieceClips;
        const std::unique_ptr<QStyle> pieces(orvel::draw_long_in_pieces(clips));
        const std::unique_ptr<QWidget> widget = long_element(kind);
        widget->show();  // laid out
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        const QRect all = widget->rect();
        const QRegion scattered = QRegion(all) - QRegion(all.adjusted(3, 5, -40, -7)) +
                                  QRegion(all.width() / 3, 2, all.width() / 4, all.height() / 2);
        for (const QRegion& region : {QRegion(all), scattered}) {
            clips->clips.clear();
            const QImage in_pieces = drawn(widget.get(), pieces.get(), region);
            const QImage whole = drawn(widget.get(), fusion.get(), region);
            QVERIFY(greatest_difference(in_pieces, whole) <= tolerance);
            QVERIFY(clips->clips.size() > 1);
            for (const QRect& clip : clips->clips) {
                QVERIFY2(down ? clip.height() <= 64 : clip.width() <= 32,
                         qPrintable(QString("%1 x %2").arg(clip.width()).arg(clip.height())));
            }
        }
    }

    // A group box that fills its background with one colour has its frame drawn
    // over that colour once and kept; each paint after it, of the same box or of
    // another alike, must show the pixels Fusion draws, and a box of another size,
    // colour or title must not be shown a frame kept for the one before.
    void kept_group_box_frames_draw_the_same_pixels_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("white") << "Unaided" << QColor(Qt::white) << QImage::Format_RGB32;
        QTest::newRow("the focused column's tint")
            << "Aided" << QColor("#f3e7d6") << QImage::Format_RGB32;
        QTest::newRow("on a translucent device")
            << "Unaided" << QColor(Qt::white) << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("no title") << "" << QColor(Qt::white) << QImage::Format_RGB32;
    }

    void kept_group_box_frames_draw_the_same_pixels() {
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        QFETCH(QImage::Format, format);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
        const std::unique_ptr<QStyle> themed(orvel::create_themed_style());
        QGroupBox box(title);
        orvel::set_background(&box, colour);
        auto* column = new QVBoxLayout(&box);
        for (int i = 0; i < 7; ++i)
            column->addWidget(new QRadioButton(QString("Answer %1").arg(i)));
        auto drawn_in = [&box, format](QStyle* style, const QRegion& region) {
            box.setStyle(style);
            QImage image(box.size(), format);
            image.fill(Qt::magenta);
            box.render(&image, QPoint(), region);
            return image;
        };
        for (const QSize size : {QSize(380, 420), QSize(380, 420), QSize(700, 900)}) {
            box.resize(size);
            const QRect all = box.rect();
            const QRegion scattered =
                QRegion(all) - QRegion(all.adjusted(3, 50, -40, -7)) +
                QRegion(all.width() / 3, 2, all.width() / 4, all.height() / 2);
            for (const QRegion& region : {QRegion(all), scattered}) {
                const QImage kept = drawn_in(themed.get(), region);
                QCOMPARE(kept, drawn_in(fusion.get(), region));
            }
        }
        // Another colour on the same box.
        orvel::set_background(&box, QColor("#d0e0f0"));
        QCOMPARE(drawn_in(themed.get(), box.rect()), drawn_in(fusion.get(), box.rect()));
    }

    // A desktop theme (GTK's) gives some classes palettes of their own, dark ones
    // on a dark desktop: the program's colours replace each of them, for the
    // widgets of that class and of the classes that derive from it, whether or
    // not the class had one before. Last here: the classes keep the program's
    // palettes afterwards.
    void a_desktop_palette_for_a_class_gives_way_data() {
        QTest::addColumn<QString>("theme_class");  // given a dark palette by the desktop
        QTest::addColumn<QString>("widget");       // a widget of it, or derived from it
        QTest::newRow("labels") << "QLabel"
                                << "QLabel";
        QTest::newRow("buttons, a push button") << "QAbstractButton"
                                                << "QPushButton";
        QTest::newRow("radio buttons") << "QRadioButton"
                                       << "QRadioButton";
        QTest::newRow("combo boxes") << "QComboBox"
                                     << "QComboBox";
        QTest::newRow("tab bars, a tab widget's") << "QTabBar"
                                                  << "QTabWidget";
        QTest::newRow("none for labels, a label") << ""
                                                  << "QLabel";
    }

    void a_desktop_palette_for_a_class_gives_way() {
        QFETCH(QString, theme_class);
        QFETCH(QString, widget);
        QPalette dark(QColor("#202020"), QColor("#303030"));
        dark.setColor(QPalette::WindowText, QColor("#e0e0e0"));
        dark.setColor(QPalette::Text, QColor("#f0f0f0"));
        dark.setColor(QPalette::ButtonText, QColor("#d0d0d0"));
        const QByteArray name = theme_class.toLatin1();
        if (!theme_class.isEmpty()) QApplication::setPalette(dark, name.constData());
        orvel::use_themed_style();

        const QPalette program = orvel::program_palette();
        if (!theme_class.isEmpty()) QCOMPARE(QApplication::palette(name.constData()), program);
        QWidget window;
        QWidget* shown = nullptr;
        if (widget == "QLabel") {
            shown = new QLabel("Item", &window);
        } else if (widget == "QPushButton") {
            shown = new QPushButton("Next", &window);
        } else if (widget == "QRadioButton") {
            shown = new QRadioButton("A", &window);
        } else if (widget == "QComboBox") {
            shown = new QComboBox(&window);
        } else {
            auto* tabs = new QTabWidget(&window);
            tabs->addTab(new QWidget, "Items");
            shown = tabs->findChild<QTabBar*>();
        }
        QVERIFY(shown != nullptr);
        window.show();
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base,
                              QPalette::Text, QPalette::Button, QPalette::ButtonText}) {
                const auto g = static_cast<QPalette::ColorGroup>(group);
                QCOMPARE(shown->palette().color(g, role), program.color(g, role));
            }
        }
    }
};

QTEST_MAIN(StyleTest)
#include "test_style.moc"
