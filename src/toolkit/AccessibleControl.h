#pragma once

#include <QAccessibleWidget>

// One of the toolkit's own descriptions of a control: while the control's window is
// blocked by a modal one it is disabled and offers no action, as AccessibleGuard makes
// Qt's descriptions.
class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(QWidget* widget, QAccessible::Role role);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
};
