#pragma once

#include <QAccessible>
#include <QPointer>

class QWidget;

// Qt's own description of a control, as a screen reader should meet it while the
// control's window is blocked by a modal one: disabled, with no action to run and no
// value or text to set, just as the control refuses the mouse and the keyboard then.
// Everything else (name, role, children, text, table) is Qt's description, passed on.
class AccessibleGuard : public QAccessibleInterface,
                        public QAccessibleActionInterface,
                        public QAccessibleValueInterface {
public:
    // Takes inner, Qt's description of widget, which Qt's cache of descriptions holds;
    // this guard deletes it from there when it goes.
    AccessibleGuard(QWidget* widget, QAccessibleInterface* inner);
    ~AccessibleGuard() override;

    // Whether the window of this control is blocked by a modal window of the program.
    static bool IsBlocked(const QObject* control);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QColor foregroundColor() const override;
    QColor backgroundColor() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    bool Blocked() const;

    QPointer<QWidget> widget_;
    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
};
