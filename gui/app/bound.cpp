#include "gui/app/bound.h"

namespace orvel {

void bind_line_edit(Bound<QString>& holder, QLineEdit* edit) {
    edit->setText(holder.get());
    holder.follow(edit, [edit](const QString& value) {
        if (edit->text() != value) edit->setText(value);
    });
    QObject::connect(edit, &QLineEdit::textEdited, &holder,
                     [&holder](const QString& text) { holder.set(text); });
}

void bind_combo(Bound<QString>& holder, QComboBox* combo) {
    auto show = [combo](const QString& value) {
        const int index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            combo->setCurrentIndex(index);
        } else {
            // A text that is not in the list is shown as it is, not dropped.
            combo->setPlaceholderText(value);
            combo->setCurrentIndex(-1);
        }
    };
    show(holder.get());
    holder.follow(combo, show);
    QObject::connect(combo, &QComboBox::activated, &holder, [&holder, combo](int index) {
        if (index >= 0) holder.set(combo->itemText(index));
    });
}

void uncheck_all(QButtonGroup* group) {
    if (group->checkedButton() == nullptr) return;
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    group->setExclusive(true);
}

}  // namespace orvel
