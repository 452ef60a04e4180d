#include "toolkit/AccessibleControls.h"

#include "toolkit/TForm.h"
#include "toolkit/TLabel.h"

#include <QAccessibleWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace {

// The viewer's text area as a screen reader should take it: a read-only document whose
// text it reads and walks, rather than an edit field.
class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DocumentAccessible(QTextEdit* edit) : QAccessibleWidget(edit, QAccessible::Document) {}
    using QAccessibleWidget::text; // the widget's name and description, beside the text's range

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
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
        c.setPosition(clamp(start));
        c.setPosition(clamp(end), QTextCursor::KeepAnchor);
        edit()->setTextCursor(c);
    }
    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor c = edit()->textCursor();
        c.setPosition(clamp(position));
        edit()->setTextCursor(c);
    }
    QString text(int start, int end) const override {
        const QString all = plainText();
        if (end < 0 || end > all.size())
            end = int(all.size());
        start = qBound(0, start, end);
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(plainText().size()); }
    QRect characterRect(int offset) const override {
        QTextCursor c(edit()->document());
        c.setPosition(clamp(offset));
        const QRect r = edit()->cursorRect(c);
        return QRect(edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = edit()->viewport()->mapFromGlobal(point);
        return edit()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int) override {
        QTextCursor c(edit()->document());
        c.setPosition(clamp(start));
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
    QString plainText() const {
        QString t = edit()->document()->toRawText();
        t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        t.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return t;
    }
    int clamp(int position) const {
        return qBound(0, position, qMax(0, edit()->document()->characterCount() - 1));
    }
};

QAccessibleInterface* describe(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TRichEdit"))
        return new DocumentAccessible(static_cast<QTextEdit*>(widget));
    if (className == QLatin1String("TLabel"))
        return new QAccessibleWidget(widget, QAccessible::StaticText);
    if (className == QLatin1String("TGroupBox"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // The main window is a frame, the viewer and the About box are dialogs over it.
    if (className == QLatin1String("TForm"))
        return new QAccessibleWidget(widget, static_cast<TForm*>(widget)->BorderStyle() ==
                                                     TBorderStyle::Single
                                                 ? QAccessible::Window
                                                 : QAccessible::Dialog);
    return nullptr;
}

} // namespace

namespace AccessibleControls {

void Install() {
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

QString SpokenCaption(const QString& caption) {
    return ResolveAmpersands(caption).text;
}

} // namespace AccessibleControls
