#include "gui/app/bound.h"

#include <memory>

namespace orvel {

void bind_line_edit(Bound<QString>& holder, QLineEdit* edit) {
    edit->setText(holder.get());
    // Set while the entry shows a value of the holder: that change of its text is
    // not written back (an entry cuts a text longer than it holds, and the holder
    // keeps it whole).
    auto following = std::make_shared<bool>(false);
    holder.follow(edit, [edit, following](const QString& value) {
        if (edit->text() == value) return;
        *following = true;
        edit->setText(value);
        *following = false;
    });
    // Every other change of the text, not only a keystroke: a paste, an assistive
    // tool writing through the accessibility interface, setText.
    QObject::connect(edit, &QLineEdit::textChanged, &holder,
                     [&holder, following](const QString& text) {
                         if (!*following && holder.get() != text) holder.set(text);
                     });
}

void bind_combo(Bound<QString>& holder, QComboBox* combo) {
    // Set while the box shows a value of the holder: that change is not written back.
    auto following = std::make_shared<bool>(false);
    auto show = [combo, following](const QString& value) {
        *following = true;
        const int index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) {
            // A text shown before that was not in the list goes, or the box would
            // keep its width.
            if (!combo->placeholderText().isEmpty()) combo->setPlaceholderText(QString());
            combo->setCurrentIndex(index);
        } else {
            // A text that is not in the list is shown as it is, not dropped.
            combo->setPlaceholderText(value);
            combo->setCurrentIndex(-1);
        }
        *following = false;
    };
    show(holder.get());
    holder.follow(combo, show);
    // Every other change of the entry shown, not only a pick from the list: the
    // keyboard, an assistive tool, setCurrentIndex. With no entry the box shows its
    // placeholder, the text that was not in the list.
    QObject::connect(
        combo, &QComboBox::currentIndexChanged, &holder, [&holder, combo, following](int index) {
            if (*following) return;
            const QString shown = index >= 0 ? combo->itemText(index) : combo->placeholderText();
            if (holder.get() != shown) holder.set(shown);
        });
}

void uncheck_all(QButtonGroup* group) {
    if (group->checkedButton() == nullptr) return;
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    group->setExclusive(true);
}

}  // namespace orvel
