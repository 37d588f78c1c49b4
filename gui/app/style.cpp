#include "gui/app/style.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

namespace orvel {

void use_themed_style() {
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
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
