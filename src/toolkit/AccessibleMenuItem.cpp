#include "toolkit/AccessibleMenuItem.h"

#include "toolkit/AccessibleControls.h"
#include "toolkit/AccessibleGuard.h"
#include "toolkit/TMainMenu.h"

#include <QMenuBar>
#include <QWidget>
#include <QWindow>

AccessibleMenuItem::AccessibleMenuItem(QMenuBar* menuBar, QAction* action)
    : menuBar_(menuBar), action_(action) {}

bool AccessibleMenuItem::isValid() const {
    return menuBar_ && action_;
}
QObject* AccessibleMenuItem::object() const {
    return action_;
}
QWindow* AccessibleMenuItem::window() const {
    return menuBar_ ? menuBar_->window()->windowHandle() : nullptr;
}
QAccessibleInterface* AccessibleMenuItem::childAt(int, int) const {
    return nullptr;
}
QAccessibleInterface* AccessibleMenuItem::parent() const {
    return QAccessible::queryAccessibleInterface(menuBar_);
}
QAccessibleInterface* AccessibleMenuItem::child(int) const {
    return nullptr;
}
int AccessibleMenuItem::childCount() const {
    return 0;
}
int AccessibleMenuItem::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString AccessibleMenuItem::text(QAccessible::Text t) const {
    if (!action_)
        return {};
    switch (t) {
    case QAccessible::Name:
        return AccessibleControls::SpokenCaption(action_->text());
    case QAccessible::Accelerator:
        if (const auto* item = qobject_cast<const TMenuItem*>(action_.data());
            item && !item->AccessKey().isNull())
            return QStringLiteral("Alt+") + item->AccessKey();
        return {};
    default:
        return {};
    }
}
void AccessibleMenuItem::setText(QAccessible::Text, const QString&) {}

QRect AccessibleMenuItem::rect() const {
    if (!isValid())
        return {};
    const QRect r = menuBar_->actionGeometry(action_);
    return QRect(menuBar_->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role AccessibleMenuItem::role() const {
    return QAccessible::MenuItem;
}

QAccessible::State AccessibleMenuItem::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.invisible = !menuBar_->isVisible() || !action_->isVisible();
    s.disabled = !action_->isEnabled() || AccessibleGuard::IsBlocked(menuBar_);
    s.focusable = !s.disabled;
    // The command the keyboard is on: F10's or Alt's selection.
    s.focused = !s.disabled && menuBar_->hasFocus() && menuBar_->activeAction() == action_;
    s.hotTracked = menuBar_->activeAction() == action_;
    return s;
}

void* AccessibleMenuItem::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList AccessibleMenuItem::actionNames() const {
    if (state().disabled)
        return {};
    return {pressAction()};
}

void AccessibleMenuItem::doAction(const QString& name) {
    if (name == pressAction() && isValid() && !state().disabled)
        action_->trigger();
}

QStringList AccessibleMenuItem::keyBindingsForAction(const QString& name) const {
    if (name != pressAction())
        return {};
    const QString key = text(QAccessible::Accelerator);
    return key.isEmpty() ? QStringList() : QStringList{key};
}
