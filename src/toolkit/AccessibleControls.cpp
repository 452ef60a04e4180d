#include "toolkit/AccessibleControls.h"

#include "toolkit/AccessibleGuard.h"
#include "toolkit/AccessibleMenuItem.h"
#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"

#include <QAccessibleWidget>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace {

// One of the toolkit's own descriptions: while the control's window is blocked by a modal
// one it is disabled and offers no action, as Qt's descriptions are made to by
// AccessibleGuard.
class ControlAccessible : public QAccessibleWidget {
public:
    ControlAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (AccessibleGuard::IsBlocked(widget())) {
            s.disabled = true;
            s.focusable = false;
            s.focused = false;
        }
        return s;
    }
    QStringList actionNames() const override {
        return AccessibleGuard::IsBlocked(widget()) ? QStringList()
                                                    : QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (!AccessibleGuard::IsBlocked(widget()))
            QAccessibleWidget::doAction(name);
    }
};

// A window: the main window a frame, the others dialogs over it. None of them is sized by
// dragging its edges (the main window only maximises).
class FormAccessible : public ControlAccessible {
public:
    explicit FormAccessible(TForm* form)
        : ControlAccessible(form, form->BorderStyle() == TBorderStyle::Single
                                      ? QAccessible::Window
                                      : QAccessible::Dialog) {}
    QAccessible::State state() const override {
        QAccessible::State s = ControlAccessible::state();
        s.sizeable = false;
        return s;
    }
};

// The viewer's text area as a screen reader should take it: a read-only document whose
// text it reads and walks, rather than an edit field.
class DocumentAccessible : public ControlAccessible, public QAccessibleTextInterface {
public:
    explicit DocumentAccessible(QTextEdit* edit) : ControlAccessible(edit, QAccessible::Document) {}
    using QAccessibleWidget::text; // the widget's name and description, beside the text's range

    QAccessible::State state() const override {
        QAccessible::State s = ControlAccessible::state();
        s.readOnly = true;
        s.editable = false;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return ControlAccessible::interface_cast(type);
    }

    // The text interface, over the edit's document and cursor.
    void selection(int index, int* start, int* end) const override {
        const QTextCursor c = edit()->textCursor();
        *start = *end = 0;
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        QTextCursor c = edit()->textCursor();
        c.clearSelection();
        edit()->setTextCursor(c);
    }
    void setSelection(int, int start, int end) override {
        QTextCursor c = edit()->textCursor();
        c.setPosition(Clamp(start));
        c.setPosition(Clamp(end), QTextCursor::KeepAnchor);
        edit()->setTextCursor(c);
    }
    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor c = edit()->textCursor();
        c.setPosition(Clamp(position));
        edit()->setTextCursor(c);
    }
    QString text(int start, int end) const override {
        const QString all = PlainText();
        if (end < 0 || end > all.size())
            end = int(all.size());
        start = qBound(0, start, end);
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(PlainText().size()); }
    QRect characterRect(int offset) const override {
        QTextCursor c(edit()->document());
        c.setPosition(Clamp(offset));
        const QRect r = edit()->cursorRect(c);
        return QRect(edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = edit()->viewport()->mapFromGlobal(point);
        return edit()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int) override {
        QTextCursor c(edit()->document());
        c.setPosition(Clamp(start));
        const QTextCursor kept = edit()->textCursor();
        edit()->setTextCursor(c);
        edit()->ensureCursorVisible();
        edit()->setTextCursor(kept);
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    QTextEdit* edit() const { return static_cast<QTextEdit*>(widget()); }
    // The document's characters as the cursor counts them: one per position, a paragraph
    // break as a line feed.
    QString PlainText() const {
        QString t = edit()->document()->toRawText();
        t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        t.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return t;
    }
    int Clamp(int position) const {
        return qBound(0, position, qMax(0, edit()->document()->characterCount() - 1));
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
        return new DocumentAccessible(static_cast<QTextEdit*>(widget));
    if (className == QLatin1String("TLabel"))
        return new ControlAccessible(widget, QAccessible::StaticText);
    if (className == QLatin1String("TGroupBox"))
        return new ControlAccessible(widget, QAccessible::Grouping);
    if (className == QLatin1String("TJPEGImage"))
        return new ControlAccessible(widget, QAccessible::Graphic);
    if (className == QLatin1String("TForm") ||
        (widget->isWindow() && qobject_cast<TForm*>(widget)))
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
