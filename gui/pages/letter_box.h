// The letter boxes of the all-items page: a read-only combo box for one answer
// letter, whose drop-down list shows each letter with its meaning.
#pragma once

#include <QString>

#include "gui/app/bound.h"
#include "gui/app/named_font.h"

class QComboBox;
class QWidget;

namespace orvel {

// A read-only box holding the seven letters, showing and setting `holder`. Each
// entry is spoken with its meaning ("G, Never (1%)"), an empty box as "No answer";
// the box by its item and column followed by its answer, and its item's text as
// its description.
QComboBox* build_letter_box(Bound<QString>& holder, const QString& name,
                            const QString& accessible_name, NamedFont& font,
                            QWidget* parent = nullptr);

// Typing a letter in a box moves on to the next box in reading order: unaided 1,
// aided 1, unaided 2, ...; Up and Down move within the box's column.
void chain_letter_boxes(QWidget* body);

}  // namespace orvel
