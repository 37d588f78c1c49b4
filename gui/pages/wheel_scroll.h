// The all-items page's mouse wheel: it scrolls the list in whole units of a tenth
// of the visible height, wherever it is turned in the main window.
#pragma once

class QScrollArea;
class QWidget;

namespace orvel {

// Whole scroll units for each wheel turn: -delta / 120, truncated toward zero. A
// smooth wheel or a touchpad sends deltas smaller than a notch; what a turn leaves
// over is carried to the next turn in the same direction, so that three turns of
// 40 scroll one unit. A notched wheel (multiples of 120) scrolls -delta / 120.
class WheelUnits {
public:
    int take(int delta);

    void reset() { rest_ = 0; }

private:
    int rest_ = 0;
};

// The wheel scrolls the canvas wherever it is turned in `window`, for as long as
// `page` exists: the rule is a child of the page and goes with it. The event is
// consumed so that no widget under the pointer acts on it as well: a letter box
// must never change its answer by the wheel. Other windows (the file dialogs, the
// date picker) keep their wheel.
void scroll_by_wheel(QWidget* page, QScrollArea* canvas, const QWidget* window, WheelUnits& units);

}  // namespace orvel
