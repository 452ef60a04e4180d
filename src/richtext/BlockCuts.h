#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>

// Qt lays out a whole block at once, so a line or paragraph longer than
// kDocumentMaxBlockChars is shown cut into several blocks. Each block after the first of a
// cut carries kCutContinuationProperty (true) in its block format, and the document holds
// the dynamic property kHasCutsProperty (true), so that copying joins the pieces again.
inline constexpr int kCutContinuationProperty = QTextFormat::UserProperty + 1;
inline constexpr char kHasCutsProperty[] = "labdeskHasCuts";

// Where the first block of text[start, end), longer than kDocumentMaxBlockChars, ends: at
// the last line-break opportunity within the bound (after a space, say), else at the bound.
qsizetype BlockCut(const QChar* text, qsizetype start, qsizetype end);

bool IsCutContinuation(const QTextBlock& block);
// The selection's plain text, as Qt gives it, with the cut pieces joined again: what
// copying gives.
QString SelectedText(const QTextCursor& selection);
