#include "gui/app/spoken_combo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QVariant>

namespace orvel {
namespace {

// A read-only combo box: its name, its value, the list as its one child, and the
// actions that open the list. The list is the box's child only once it has been
// built, so that asking about a box never builds its list.
//
// The name ends with the value ("Item 3, unaided answer, G, Never (1%)"). Qt's
// AT-SPI bridge carries no value for a combo box: what it sends when the entry
// changes is a name change with the box's name, and a screen reader speaks the
// name of the box with the focus. So the answer is heard on focus and after
// every change, whether the list was ever opened or not.
class SpokenComboBox : public QAccessibleWidget {
public:
    explicit SpokenComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    // A box without an accessible name keeps Qt's way: it is named by its entry.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value) {
            const QString value = spoken_value(box());
            const QString name = box()->accessibleName();
            if (t == QAccessible::Name && !name.isEmpty()) {
                return value.isEmpty() ? name : name + ", " + value;
            }
            if (!value.isEmpty()) return value;
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return list() != nullptr ? 1 : 0; }

    QAccessibleInterface* child(int index) const override {
        QAbstractItemView* view = list();
        return index == 0 && view != nullptr ? QAccessible::queryAccessibleInterface(view)
                                             : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        QAbstractItemView* view = list();
        return view != nullptr && child != nullptr && child->object() == view ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            QAbstractItemView* view = list();
            if (view != nullptr && view->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    // The drop-down list, where it has been built.
    QAbstractItemView* list() const { return box()->findChild<QAbstractItemView*>(); }
};

QAccessibleInterface* spoken_combo_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QComboBox")) return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    if (box == nullptr || box->isEditable()) return nullptr;  // Qt's own speaks the entry
    return new SpokenComboBox(box);
}

}  // namespace

void speak_combo_boxes_by_name() {
    static const bool installed = [] {
        QAccessible::installFactory(spoken_combo_factory);
        return true;
    }();
    (void)installed;
}

QString spoken_value(const QComboBox* box) {
    const int index = box->currentIndex();
    if (index >= 0) {
        const QString spoken = box->itemData(index, SPOKEN_TEXT_ROLE).toString();
        return spoken.isEmpty() ? box->itemText(index) : spoken;
    }
    if (!box->placeholderText().isEmpty()) return box->placeholderText();
    return box->property(SPOKEN_EMPTY_VALUE).toString();
}

}  // namespace orvel
