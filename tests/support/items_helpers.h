// Helpers of the Items tests: the all-items page's letter boxes, what a letter box
// shows, answer arrays with a few entries set, and a turn of the mouse wheel.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QPointF>
#include <QString>
#include <QWheelEvent>
#include <QWidget>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/questionnaire/scoring.h"
#include "support/app_fixture.h"

namespace orvel::testing {

// The letter box of item `index` (from 0) in the "unaided" or "aided" column.
inline QComboBox* letter_box(AppFixture& f, const QString& column, int index) {
    return f.find<QComboBox>(QString("%1_letter_%2").arg(column).arg(index));
}

// The letter a box shows, or its placeholder when nothing is chosen.
inline QString shown(const QComboBox* box) {
    return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
}

// Eighteen empty answers but the given letters at the given indices.
inline Answers answers(std::initializer_list<std::pair<int, std::string>> entries) {
    Answers result(18, "");
    for (const auto& [index, letter] : entries) result[index] = letter;
    return result;
}

// Sends one wheel turn to `target` at `at`; returns whether something took the event.
inline bool turn_wheel(QWidget* target, int delta, QPointF at = QPointF(2, 2)) {
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

}  // namespace orvel::testing
