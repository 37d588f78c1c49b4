#include "gui/app/style.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <vector>

namespace orvel {
namespace {

// Fusion keeps what it draws (combo boxes, buttons, scroll bars, frames) in the
// pixmap cache, under a key that holds the palette's cache key. Every widget below
// one whose palette was set (a white card, the beige window) has a palette object
// of its own whose key was never seen before, even where its colours are those of
// its neighbours. So each page built anew drew all of it again and kept it: the
// cache, and the program's memory, grew with every entry to the Items tab until
// the cache's ten megabytes were full. This style draws with one palette object
// per set of colours, so that a page built again finds the pixmaps of the one
// before it.
class SharedPaletteStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const Shared shared(*this, option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const Shared shared(*this, option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const Shared shared(*this, option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // A program uses a handful of colour sets; past this many, palettes are drawn
    // as they come.
    static constexpr std::size_t MOST_PALETTES = 32;

    // The shared palette with the colours of `palette`, or null.
    const QPalette* shared_for(const QPalette& palette) const {
        for (const QPalette& shared : palettes_) {
            if (shared == palette) return &shared;
        }
        if (palettes_.size() >= MOST_PALETTES) return nullptr;
        palettes_.push_back(palette);
        return &palettes_.back();
    }

    // Draws with the shared palette for as long as it lives, then gives the option
    // its own palette back. The option is the caller's, made for this one call.
    class Shared {
    public:
        Shared(const SharedPaletteStyle& style, const QStyleOption* option) {
            if (option == nullptr) return;
            const QPalette* shared = style.shared_for(option->palette);
            if (shared == nullptr || shared->isCopyOf(option->palette)) return;
            option_ = const_cast<QStyleOption*>(option);
            own_ = option_->palette;
            option_->palette = *shared;
        }
        ~Shared() {
            if (option_ != nullptr) option_->palette = own_;
        }
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

    private:
        QStyleOption* option_ = nullptr;
        QPalette own_;
    };

    mutable std::vector<QPalette> palettes_;
};

}  // namespace

QStyle* share_palettes(QStyle* base) { return new SharedPaletteStyle(base); }

QStyle* create_themed_style() {
    QStyle* fusion = QStyleFactory::create("Fusion");
    return fusion == nullptr ? nullptr : share_palettes(fusion);
}

void use_themed_style() {
    if (QStyle* style = create_themed_style()) QApplication::setStyle(style);
}

void apply_nav_button_style(QPushButton* button) {
    // A click does not take keyboard focus, so the active colour marks the pointer
    // or the keyboard's place, never a button merely clicked before.
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty("navButton", true);
    // Keyboard focus shows as the active colour, since the style draws no focus ring.
    button->setStyleSheet(
        "QPushButton { font-family: 'Segoe UI'; font-size: 12pt; font-weight: bold;"
        " color: black; background-color: #e1c7a8; border: 0px; padding: 10px 20px;"
        " outline: none; }"
        "QPushButton:hover, QPushButton:pressed, QPushButton:focus"
        " { background-color: #d0b598; }"
        "QPushButton:disabled { color: #999999; }");
}

}  // namespace orvel
