// The Patient tab's tooltip: the main window's notebook shows it while the pointer
// is over that tab, and hides it when the pointer moves on or leaves.
#include <QEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "gui/app/event_hook.h"
#include "gui/app/orvel_app.h"
#include "gui/app/tooltip.h"

namespace orvel {

void OrvelApp::_watch_notebook_pointer() {
    QTabBar* bar = notebook->tabBar();
    bar->setMouseTracking(true);
    notebook->setMouseTracking(true);
    hover_hook_ = new EventHook(lifetime(), [this, bar](QObject* target, QEvent* event) {
        if (event->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            const QPoint local = move->position().toPoint();
            const QPoint in_notebook = target == bar ? bar->mapTo(notebook, local) : local;
            _on_notebook_hover(in_notebook, move->globalPosition().toPoint());
        } else if (event->type() == QEvent::Leave) {
            tab_tooltip->hide();
        }
        return false;
    });
    notebook->installEventFilter(hover_hook_);
    bar->installEventFilter(hover_hook_);
}

void OrvelApp::_on_notebook_hover(QPoint position, QPoint screen_position) {
    QTabBar* bar = notebook->tabBar();
    const int index = bar->tabAt(bar->mapFrom(notebook, position));
    if (index == 0) {
        tab_tooltip->show(screen_position.x(), screen_position.y());
    } else {
        tab_tooltip->hide();
    }
}

}  // namespace orvel
