#pragma once

#include "richtext/DocumentLimits.h"

#include <QString>
#include <QTextBlock>
#include <QTextFormat>
#include <vector>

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

// One cut of a long block. A line end cut is at a line separator (U+2028) of the text, which
// becomes the end of a block, the same line break; any other cut starts a continuation block
// at `at`.
struct BlockCutPoint {
    enum class Kind { LineEnd, Continuation };
    qsizetype at = 0;
    Kind kind = Kind::Continuation;
};

// Where a block of `text` is cut so that no piece is longer than kDocumentMaxBlockChars, the
// first no longer than `room`: at the last line separator within reach, else by BlockCut.
// The one rule for plain-text lines and RTF paragraphs.
std::vector<BlockCutPoint> PlanBlockCuts(QStringView text, qsizetype room = kDocumentMaxBlockChars);

bool IsCutContinuation(const QTextBlock& block);
