/*
 * Turns wheel events caught across the application into moves of one vertical scroll bar: a filter
 * picks out those aimed at widgets of the given window, WheelUnits makes whole units of their
 * deltas, and the bar moves by these.
 */
#include "gui/pages/wheel_scroll.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "gui/app/event_hook.h"

namespace orvel {
namespace {

constexpr int WHEEL_NOTCH = 120;
constexpr int UNITS_PER_VIEW = 10;  // one scroll unit is a tenth of the visible height

void scroll_by_units(QScrollArea* canvas, int units) {
    if (units == 0) return;
    QScrollBar* bar = canvas->verticalScrollBar();
    // Multiplying before dividing keeps the pixels: 2 units at height 455 move 91, not 90.
    // setValue keeps the result within the bar's range.
    bar->setValue(bar->value() + units * canvas->viewport()->height() / UNITS_PER_VIEW);
}

}  // namespace

int WheelUnits::take(int delta) {
    if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) rest_ = 0;  // turned back
    rest_ += delta;
    const int notches = rest_ / WHEEL_NOTCH;  // truncated toward zero
    rest_ -= notches * WHEEL_NOTCH;
    // A positive delta lowers the bar's value: 150 returns -1 and leaves 30.
    return -notches;
}

void scroll_by_wheel(QWidget* page, QScrollArea* canvas, const QWidget* window, WheelUnits& units) {
    // The canvas may go before the page does, but `units` is held by reference and must outlive
    // the filter.
    QPointer<QScrollArea> scrolled = canvas;
    auto _on_mousewheel = [scrolled, &units](QWheelEvent* wheel) {
        if (scrolled) scroll_by_units(scrolled, units.take(wheel->angleDelta().y()));
        wheel->accept();
    };
    auto* wheel_rule =
        new EventHook(page, [window, _on_mousewheel](QObject* target, QEvent* event) {
            // The widget check makes the cast below valid.
            if (event->type() != QEvent::Wheel || !target->isWidgetType()) return false;
            if (static_cast<QWidget*>(target)->window() != window) return false;
            _on_mousewheel(static_cast<QWheelEvent*>(event));
            return true;
        });
    qApp->installEventFilter(wheel_rule);
}

}  // namespace orvel
