/*
 * Builds a small frameless window around one label each time the tooltip is shown and deletes it
 * on hiding, with the guarded pointer to it telling whether it is open.
 */
#include "gui/app/tooltip.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

namespace orvel {

Tooltip::Tooltip(QWidget* owner, QString tip_text) : widget(owner), text(std::move(tip_text)) {}

Tooltip::~Tooltip() { hide(); }

void Tooltip::show(int x, int y) {
    // Repeated calls while the pointer moves leave the window where it first opened.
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
    // Directly under the pointer, the window could take the mouse from the owner.
    window->move(x + 10, y + 10);
    window->show();
    tip_window = window;
}

void Tooltip::hide() {
    // Also null once the owner has deleted the window as its child, so it is not deleted twice.
    if (!tip_window) return;
    delete tip_window.data();
    tip_window = nullptr;
}

}  // namespace orvel
