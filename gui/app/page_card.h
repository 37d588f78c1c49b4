// The white bordered card in which each page lays out its content, and the logo
// header above a card's title.
#pragma once

#include <QColor>
#include <QPixmap>

#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QString;
class QWidget;

namespace orvel {

class NamedFont;

struct PageCard {
    QWidget* outer = nullptr;  // fills the tab, in the page background colour
    QFrame* card = nullptr;    // white, 1-pixel border
    QGridLayout* grid = nullptr;
};

// The card of the Patient, Results and Open pages, built into `tab`: centred at 90%
// of the tab's width and height, so that it follows the size of the tab.
PageCard make_page_card(QWidget* tab, const QColor& background);

// The card of an Items page: `margin` pixels inside the outer widget on every side.
// The outer widget is not yet in any tab.
PageCard make_inset_card(const QColor& background, int margin, QWidget* parent = nullptr);

// A white frame with a 1-pixel solid border.
QFrame* make_bordered_frame(QWidget* parent = nullptr);

// The logo above a card's title, at `row`, spanning `colspan` columns, 10 pixels
// of space above and 5 below. Without a logo the row stays empty.
void add_page_header(QGridLayout* parent, const std::optional<QPixmap>& logo_img, int row = 0,
                     int colspan = 4);

// The page title in row 1 of a card, at the left, 20 pixels in from the sides and
// 10 above and below, spanning `colspan` columns.
QLabel* add_page_title(QGridLayout* grid, NamedFont& font, const QString& text, const QString& name,
                       int colspan);

// Loads "logo.png" from the working directory; nothing when it is missing or
// unreadable.
std::optional<QPixmap> load_logo();

}  // namespace orvel
