#include "toolkit/AccessibleControl.h"

#include "toolkit/TForm.h"

AccessibleControl::AccessibleControl(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

QAccessible::State AccessibleControl::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    if (IsBlockedByModalWindow(widget())) {
        s.disabled = true;
        s.focusable = false;
        s.focused = false;
    }
    return s;
}

QStringList AccessibleControl::actionNames() const {
    return IsBlockedByModalWindow(widget()) ? QStringList() : QAccessibleWidget::actionNames();
}

void AccessibleControl::doAction(const QString& name) {
    if (!IsBlockedByModalWindow(widget()))
        QAccessibleWidget::doAction(name);
}
