#include "toolkit/TMemo.h"

#include "toolkit/PaletteColor.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setUndoRedoEnabled(false);
    // An edit control's text starts a pixel or two inside its edge.
    document()->setDocumentMargin(2);
}

void TMemo::SetLines(const QStringList& lines) {
    setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TMemo::Lines() const {
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void TMemo::SetColor(const QColor& color) {
    SetPaletteColor(*this, QPalette::Base, color);
}

void TMemo::SetFontColor(const QColor& color) {
    SetPaletteColor(*this, QPalette::Text, color);
}

void TMemo::SetBorder(Border border) {
    setFrameShape(border == Border::None ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TMemo::SetScrollBars(ScrollBars bars) {
    const bool vertical = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
    const bool horizontal = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(WordWrap wrap) {
    setLineWrapMode(wrap == WordWrap::On ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetReadOnly(ReadOnly readOnly) {
    setReadOnly(readOnly == ReadOnly::Yes);
    if (readOnly == ReadOnly::Yes)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isReadOnly()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}
