// Page fonts that follow the window size: every resize inside the main window
// restarts one short timer, and when it fires the three named fonts take the
// sizes for the window's size.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "core/scaling/font_sizes.h"
#include "gui/app/event_hook.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"

namespace orvel {

namespace {
constexpr int RESCALE_DELAY_MS = 60;
}

void OrvelApp::_watch_configure_events() {
    resize_timer_ = new QTimer(lifetime());
    resize_timer_->setObjectName("resize_timer");
    resize_timer_->setSingleShot(true);
    resize_timer_->setInterval(RESCALE_DELAY_MS);
    QObject::connect(resize_timer_, &QTimer::timeout, lifetime(), [this] { _apply_resize(); });

    // Resizes of the main window and of every widget inside it; the splash window,
    // the tooltip and the date picker are windows of their own.
    resize_hook_ = new EventHook(lifetime(), [this](QObject* target, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::Resize && type != QEvent::Move) return false;
        if (!target->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(target);
        if (widget == root || (type == QEvent::Resize && widget->window() == root)) on_resize();
        return false;
    });
    qApp->installEventFilter(resize_hook_);
}

void OrvelApp::on_resize() {
    if (_resize_job != nullptr) _resize_job->stop();
    _resize_job = resize_timer_;
    _resize_job->start();
}

void OrvelApp::_apply_resize() {
    _resize_job = nullptr;
    const FontSizes sizes = font_sizes_for(root->width(), root->height());
    if (font_title.size() != sizes.title || font_label.size() != sizes.label ||
        font_small.size() != sizes.small) {
        // Every widget takes its new size before anything is painted again. Left
        // to the posted layout requests, which come in waves behind the paint, the
        // window was painted half laid out and painted again.
        NamedFont::set_sizes(
            {{&font_title, sizes.title}, {&font_label, sizes.label}, {&font_small, sizes.small}});
    }
    // The question wraps at the width its card has now, and is laid out at once too.
    _update_question_wrap();
    lay_out_now();
}

}  // namespace orvel
