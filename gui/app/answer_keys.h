// The keys that answer an item on the Items pages.
#pragma once

#include <QKeyEvent>

#include <cstddef>
#include <optional>

namespace orvel {

// A key pressed without Ctrl, Alt or Meta; Shift and the keypad do not count.
inline bool is_plain_key(const QKeyEvent& key) {
    return (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

// The answer a plain A to G gives: its position among the seven letters (0 for A,
// 6 for G); none for any other key.
inline std::optional<std::size_t> answer_position(const QKeyEvent& key) {
    if (!is_plain_key(key) || key.key() < Qt::Key_A || key.key() > Qt::Key_G) return std::nullopt;
    return static_cast<std::size_t>(key.key() - Qt::Key_A);
}

}  // namespace orvel
