#include "gui/app/tooltip.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "gui/app/event_hook.h"
#include "gui/app/orvel_app.h"

namespace orvel {

Tooltip::Tooltip(QWidget* owner, QString tip_text) : widget(owner), text(std::move(tip_text)) {}

Tooltip::~Tooltip() { hide(); }

void Tooltip::show(int x, int y) {
    if (tip_window || text.isEmpty()) return;
    auto* window = new QWidget(widget, Qt::ToolTip | Qt::FramelessWindowHint);
    window->setObjectName("tip_window");
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text);
    label->setObjectName("tip_label");
    QFont font("Segoe UI");
    font.setPointSize(9);
    label->setFont(font);
    label->setIndent(0);  // a bordered label would otherwise indent its text
    label->setStyleSheet(
        "QLabel { background-color: #ffffe0; color: black; border: 1px solid black;"
        " padding: 2px 4px; }");
    layout->addWidget(label);
    window->adjustSize();
    window->move(x + 10, y + 10);
    window->show();
    tip_window = window;
}

void Tooltip::hide() {
    if (!tip_window) return;
    delete tip_window.data();
    tip_window = nullptr;
}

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
