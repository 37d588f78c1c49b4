// What a screen reader reads from a read-only combo box. Qt on Linux gives such a
// box its current entry as its name, so that a filled letter box is spoken as "G"
// and the date picker's month box as "March", with no word of what they ask. Here
// a read-only box with an accessible name is spoken by that name followed by its
// value ("Month, March"), and its value is its current entry as the list speaks
// it.
#pragma once

#include <QString>
#include <Qt>

class QComboBox;

namespace orvel {

// The role under which an entry keeps what is spoken for it where that differs
// from its text ("G, Never (1%)" for the entry "G"). Qt's item views read it too.
inline constexpr int SPOKEN_TEXT_ROLE = Qt::AccessibleTextRole;

// The property of a combo box that holds what its value is spoken as while it
// shows nothing; without it an empty box has an empty value.
inline constexpr const char* SPOKEN_EMPTY_VALUE = "orvelSpokenEmptyValue";

// Installs the accessible interface of read-only combo boxes, once for the whole
// application. Call it before the first combo box is built: Qt keeps the
// interface it first made for an object for as long as the object lives.
void speak_combo_boxes_by_name();

// The value a screen reader reads for `box`: the spoken text of its current entry,
// else the entry's text, else the text it shows that is not in its list (its
// placeholder), else its empty value.
QString spoken_value(const QComboBox* box);

}  // namespace orvel
