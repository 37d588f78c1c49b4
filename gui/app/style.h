// The program's look: the themed style and the navigation button style.
#pragma once

class QPalette;
class QPushButton;
class QStyle;

namespace orvel {

// `base`, drawing every widget with one palette object per set of colours, so that
// what the style keeps in the pixmap cache under the palette's key is found again
// by pages that are built anew. Takes `base` over.
QStyle* share_palettes(QStyle* base);

// `base`, drawing its long elements (the tab widget's frame, scroll bars, group
// boxes) one short piece at a time, so that Qt's raster engine fills them on the
// painting thread instead of waiting for its thread pool. The pixels are the
// same, but for a unit or two at a corner. Takes `base` over.
QStyle* draw_long_in_pieces(QStyle* base);

// The themed style: Fusion with shared palettes, its long elements drawn in
// pieces. Null where Fusion is missing.
QStyle* create_themed_style();

// The program's colours: light, whatever the desktop's scheme. The pages paint
// fixed light backgrounds (the beige band, the white cards, the navigation
// buttons, the chart), so the text colours are fixed to match them, in every
// role of every colour group: a dark or high-contrast palette of the desktop
// would otherwise paint light text on them.
QPalette program_palette();

// Switches the application to the themed style and the program's colours; where
// the style is missing the current style stays. Call it before the first window
// is built; calling it again changes nothing.
void use_themed_style();

// "Nav.TButton": Segoe UI 12 bold (a fixed font), 20 by 10 pixels around the
// text, black on "#e1c7a8", "#d0b598" while the pointer is over it, no border.
void apply_nav_button_style(QPushButton* button);

}  // namespace orvel
