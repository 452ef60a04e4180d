#include "toolkit/AccessibleControls.h"

#include "toolkit/AccessibleControl.h"
#include "toolkit/AccessibleDocument.h"
#include "toolkit/AccessibleGuard.h"
#include "toolkit/AccessibleMenuItem.h"
#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"

#include <QAccessibleWidget>
#include <QMenuBar>
#include <QTextEdit>
#include <QWidget>

namespace {

// A window: the main window a frame, the others dialogs over it. None of them is sized by
// dragging its edges (the main window only maximises).
class FormAccessible : public AccessibleControl {
public:
    explicit FormAccessible(TForm* form)
        : AccessibleControl(form, form->BorderStyle() == TBorderStyle::Single
                                      ? QAccessible::Window
                                      : QAccessible::Dialog) {}
    QAccessible::State state() const override {
        QAccessible::State s = AccessibleControl::state();
        s.sizeable = false;
        return s;
    }
};

// While set, Describe leaves the object to Qt's own descriptions.
bool askingQt = false;

// Qt's own description of a control of one of the program's windows, guarded.
QAccessibleInterface* GuardedQtDescription(QWidget* widget) {
    askingQt = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(widget);
    askingQt = false;
    return inner ? new AccessibleGuard(widget, inner) : nullptr;
}

QAccessibleInterface* Describe(const QString& className, QObject* object) {
    if (askingQt || !object)
        return nullptr;
    if (auto* action = qobject_cast<QAction*>(object)) {
        for (QObject* o : action->associatedObjects())
            if (auto* menuBar = qobject_cast<QMenuBar*>(o))
                return new AccessibleMenuItem(menuBar, action);
        return nullptr;
    }
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TRichEdit"))
        return new AccessibleDocument(static_cast<QTextEdit*>(widget));
    if (className == QLatin1String("TLabel"))
        return new AccessibleControl(widget, QAccessible::StaticText);
    if (className == QLatin1String("TGroupBox"))
        return new AccessibleControl(widget, QAccessible::Grouping);
    if (className == QLatin1String("TJPEGImage"))
        return new AccessibleControl(widget, QAccessible::Graphic);
    if (className == QLatin1String("TForm") || (widget->isWindow() && qobject_cast<TForm*>(widget)))
        return new FormAccessible(static_cast<TForm*>(widget));
    // Qt describes the rest (buttons, list, menu bar, scroll bars, edits); in the program's
    // windows it does so through the guard. The first call for an object comes with its
    // most derived class.
    if (qobject_cast<TForm*>(widget->window()) && widget->metaObject()->className() == className)
        return GuardedQtDescription(widget);
    return nullptr;
}

} // namespace

namespace AccessibleControls {

void Install() {
    static const bool installed = [] {
        QAccessible::installFactory(Describe);
        return true;
    }();
    (void)installed;
}

void BlockingChanged(QWidget* window) {
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.disabled = true;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
        if (auto* menuBar = qobject_cast<QMenuBar*>(widget))
            for (QAction* action : menuBar->actions()) {
                QAccessibleStateChangeEvent item(action, changed);
                QAccessible::updateAccessibility(&item);
            }
    }
}

QString SpokenCaption(const QString& caption) {
    return ResolveAmpersands(caption).text;
}

} // namespace AccessibleControls
