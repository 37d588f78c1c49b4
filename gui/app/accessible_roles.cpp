#include "gui/app/accessible_roles.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace orvel {
namespace {

constexpr const char* ACCESSIBLE_ROLE = "orvelAccessibleRole";

// A plain top-level widget is a window (a frame, on the desktop's bus); a widget
// given a role by set_accessible_role has that role. Everything else is left to
// the factories installed before.
QAccessibleInterface* role_factory(const QString&, QObject* object) {
    if (!object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const QVariant role = widget->property(ACCESSIBLE_ROLE);
    if (role.isValid()) return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    if (widget->metaObject() == &QWidget::staticMetaObject && widget->isWindow()) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

void install_accessible_roles() {
    static const bool installed = [] {
        QAccessible::installFactory(role_factory);
        return true;
    }();
    (void)installed;
}

void set_accessible_role(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(ACCESSIBLE_ROLE, static_cast<int>(role));
}

}  // namespace orvel
