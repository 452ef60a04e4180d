#pragma once

#include "richtext/DocumentLimits.h"

#include <QString>
#include <QTextBlock>
#include <QTextFormat>

// Qt lays out a whole block at once, so a line or paragraph longer than
// kDocumentMaxBlockChars is shown cut into several blocks. Each block after the first of a
// cut carries kCutContinuationProperty (true) in its block format, so that what reads the
// shown text (copying, finding) can join the pieces again.
inline constexpr int kCutContinuationProperty = QTextFormat::UserProperty + 1;

// Where the first block of text[start, end), longer than `room` characters, ends: at the
// last line-break opportunity within them (after a space, say), else after `room`. The room
// is less than kDocumentMaxBlockChars where the block already holds text before `start`.
qsizetype BlockCut(const QChar* text, qsizetype start, qsizetype end,
                   qsizetype room = kDocumentMaxBlockChars);

bool IsCutContinuation(const QTextBlock& block);
