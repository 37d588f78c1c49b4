// The themed style draws widgets of equal colours with one palette, so that what it
// keeps in the pixmap cache under the palette's key serves every page built anew.
#include <QComboBox>
#include <QFrame>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QtTest>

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
};

QTEST_MAIN(StyleTest)
#include "test_style.moc"
