#include "richtext/BlockCuts.h"

#include "richtext/DocumentLimits.h"

#include <QTextBoundaryFinder>
#include <algorithm>

// Near the limit first: finding opportunities costs time in proportion to the text examined.
qsizetype BlockCut(const QChar* text, qsizetype start, qsizetype end, qsizetype room) {
    const qsizetype limit = start + std::max<qsizetype>(room, 0);
    constexpr qsizetype kNear = 256;
    constexpr qsizetype kContext = 8; // characters after the limit that decide a break there
    const qsizetype to = std::min(end, limit + kContext);
    for (qsizetype from : {std::max(start, limit - kNear), start}) {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text + from, to - from);
        breaks.setPosition(limit - from);
        if (!breaks.isAtBoundary())
            breaks.toPreviousBoundary();
        const qsizetype at = breaks.position() <= 0 ? -1 : from + breaks.position();
        if (at > start)
            return at;
    }
    return limit;
}

bool IsCutContinuation(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kCutContinuationProperty);
}
