#include "reading/SelectedText.h"

#include "richtext/BlockCuts.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

QString SelectedText(const QTextCursor& selection) {
    QString text = selection.selection().toPlainText();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const QTextDocument* document = selection.document();
    if (!document)
        return text;
    // A cut is one character at the position before its block: the fragment's plain text
    // holds each character of the selection once, in order. Looking at each block's format
    // costs far less than the fragment's text itself.
    QString out;
    qsizetype copied = 0;
    for (QTextBlock b = document->findBlock(start).next(); b.isValid() && b.position() <= end;
         b = b.next()) {
        if (!IsCutContinuation(b))
            continue;
        const qsizetype at = b.position() - 1 - start;
        if (at < copied || at >= text.size())
            continue;
        if (out.isEmpty())
            out.reserve(text.size());
        out.append(QStringView(text).sliced(copied, at - copied));
        copied = at + 1;
    }
    if (copied == 0)
        return text;
    out.append(QStringView(text).sliced(copied));
    return out;
}

bool CrossesCut(const QTextCursor& selection) {
    const QTextDocument* document = selection.document();
    if (!document || !selection.hasSelection())
        return false;
    const int end = selection.selectionEnd();
    for (QTextBlock b = document->findBlock(selection.selectionStart()).next();
         b.isValid() && b.position() <= end; b = b.next())
        if (IsCutContinuation(b))
            return true;
    return false;
}
