/*
 * Keeps the owner widget and the tip text, and calls hide on destruction.
 */
#include "app/tooltip.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace orvel {

// The text comes by value and is moved into the member, sparing a copy.
Tooltip::Tooltip(QWidget* owner, QString tip_text) : widget(owner), text(std::move(tip_text)) {}

Tooltip::~Tooltip() { hide(); }

void Tooltip::show(int /*x*/, int /*y*/) {}

void Tooltip::hide() {}

}  // namespace orvel
