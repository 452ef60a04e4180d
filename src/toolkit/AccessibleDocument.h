#pragma once

#include "toolkit/AccessibleControl.h"

#include <QPointer>
#include <memory>

class QTextDocument;
class QTextEdit;
class SpokenText;

// The viewer's text area as a screen reader should take it: a read-only document whose
// text it reads and walks, rather than an edit field. The text is the document's as
// SpokenText gives it (cells apart, rows as lines, superscripts marked), with each
// stretch's look (font, size, bold, italic, underline, colour, alignment) as its
// attributes.
class AccessibleDocument : public AccessibleControl, public QAccessibleTextInterface {
public:
    explicit AccessibleDocument(QTextEdit* edit);
    ~AccessibleDocument() override;
    using QAccessibleWidget::text; // the widget's name and description, beside the text's range

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

private:
    QTextEdit* edit() const;
    // The shown document's spoken text, made again when the document or its text changed.
    const SpokenText& Spoken() const;
    int ToDocument(int offset) const;

    mutable std::unique_ptr<SpokenText> spoken_;
    mutable QPointer<QTextDocument> spokenOf_;
    mutable int spokenRevision_ = -1;
    mutable int spokenCharacters_ = -1;
};
