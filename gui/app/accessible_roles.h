// The roles that a screen reader announces for widgets whose Qt class says too
// little: Qt gives every plain QWidget the role of an unnamed filler, a window
// too.
#pragma once

#include <QAccessible>

class QWidget;

namespace orvel {

// Installs the accessible interfaces of this file, once for the whole application.
// Call it before the first widget is shown: Qt keeps the interface it first made
// for an object for as long as the object lives.
void install_accessible_roles();

// `widget` is announced with `role` (a grouping for a row of radio buttons, a
// chart). Set it before the widget is first shown.
void set_accessible_role(QWidget* widget, QAccessible::Role role);

}  // namespace orvel
