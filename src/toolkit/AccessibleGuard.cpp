#include "toolkit/AccessibleGuard.h"

#include "toolkit/TForm.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

AccessibleGuard::AccessibleGuard(QWidget* widget, QAccessibleInterface* inner)
    : widget_(widget), inner_(inner), innerId_(QAccessible::uniqueId(inner)) {}

AccessibleGuard::~AccessibleGuard() {
    // Qt's cache deletes this guard when the control goes; Qt's description of the
    // control, which the cache holds too, goes with it.
    QAccessible::deleteAccessibleInterface(innerId_);
}

bool AccessibleGuard::IsBlocked(const QObject* control) {
    const QWidget* widget = qobject_cast<const QWidget*>(control);
    if (const auto* action = qobject_cast<const QAction*>(control)) {
        for (const QObject* o : action->associatedObjects())
            if (o->isWidgetType()) {
                widget = static_cast<const QWidget*>(o);
                break;
            }
    }
    return IsBlockedByModalWindow(widget);
}

bool AccessibleGuard::Blocked() const {
    return IsBlocked(widget_);
}

bool AccessibleGuard::isValid() const {
    return widget_ && inner_->isValid();
}
QObject* AccessibleGuard::object() const {
    return inner_->object();
}
QWindow* AccessibleGuard::window() const {
    return inner_->window();
}
QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
AccessibleGuard::relations(QAccessible::Relation match) const {
    return inner_->relations(match);
}
QAccessibleInterface* AccessibleGuard::focusChild() const {
    return inner_->focusChild();
}
QAccessibleInterface* AccessibleGuard::childAt(int x, int y) const {
    return inner_->childAt(x, y);
}
QAccessibleInterface* AccessibleGuard::parent() const {
    return inner_->parent();
}
QAccessibleInterface* AccessibleGuard::child(int index) const {
    return inner_->child(index);
}
int AccessibleGuard::childCount() const {
    return inner_->childCount();
}
int AccessibleGuard::indexOfChild(const QAccessibleInterface* child) const {
    return inner_->indexOfChild(child);
}
QString AccessibleGuard::text(QAccessible::Text t) const {
    QString text = inner_->text(t);
    if (t != QAccessible::Name || !text.isEmpty() || !widget_)
        return text;
    // Controls that no caption names: a read-only text by what it says, a scroll bar by
    // its direction.
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget_.data());
        edit && edit->isReadOnly())
        return edit->toPlainText().simplified();
    if (const auto* bar = qobject_cast<const QScrollBar*>(widget_.data()))
        return bar->orientation() == Qt::Vertical ? QStringLiteral("Вертикальная прокрутка")
                                                  : QStringLiteral("Горизонтальная прокрутка");
    return text;
}
void AccessibleGuard::setText(QAccessible::Text t, const QString& text) {
    if (!Blocked())
        inner_->setText(t, text);
}
QRect AccessibleGuard::rect() const {
    return inner_->rect();
}
QAccessible::Role AccessibleGuard::role() const {
    return inner_->role();
}
QAccessible::State AccessibleGuard::state() const {
    QAccessible::State s = inner_->state();
    if (Blocked()) {
        s.disabled = true;
        s.focusable = false;
        s.focused = false;
    }
    return s;
}
QColor AccessibleGuard::foregroundColor() const {
    return inner_->foregroundColor();
}
QColor AccessibleGuard::backgroundColor() const {
    return inner_->backgroundColor();
}

void* AccessibleGuard::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ActionInterface:
        return inner_->actionInterface() ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    case QAccessible::ValueInterface:
        return inner_->valueInterface() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    case QAccessible::EditableTextInterface:
        // Typing through a blocked window is refused like any other input.
        return Blocked() ? nullptr : inner_->interface_cast(type);
    default:
        return inner_->interface_cast(type);
    }
}

QStringList AccessibleGuard::actionNames() const {
    return Blocked() ? QStringList() : inner_->actionInterface()->actionNames();
}
QString AccessibleGuard::localizedActionName(const QString& name) const {
    return inner_->actionInterface()->localizedActionName(name);
}
QString AccessibleGuard::localizedActionDescription(const QString& name) const {
    return inner_->actionInterface()->localizedActionDescription(name);
}
void AccessibleGuard::doAction(const QString& name) {
    if (!Blocked())
        inner_->actionInterface()->doAction(name);
}
QStringList AccessibleGuard::keyBindingsForAction(const QString& name) const {
    return inner_->actionInterface()->keyBindingsForAction(name);
}

QVariant AccessibleGuard::currentValue() const {
    return inner_->valueInterface()->currentValue();
}
void AccessibleGuard::setCurrentValue(const QVariant& value) {
    if (!Blocked())
        inner_->valueInterface()->setCurrentValue(value);
}
QVariant AccessibleGuard::maximumValue() const {
    return inner_->valueInterface()->maximumValue();
}
QVariant AccessibleGuard::minimumValue() const {
    return inner_->valueInterface()->minimumValue();
}
QVariant AccessibleGuard::minimumStepSize() const {
    return inner_->valueInterface()->minimumStepSize();
}
