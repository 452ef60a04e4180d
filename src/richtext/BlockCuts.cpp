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

std::vector<BlockCutPoint> PlanBlockCuts(QStringView text, qsizetype room) {
    std::vector<BlockCutPoint> cuts;
    const QChar* data = text.data();
    const qsizetype end = text.size();
    for (qsizetype start = 0; end - start > room; room = kDocumentMaxBlockChars) {
        room = std::max<qsizetype>(room, 0);
        qsizetype at = start + room;
        while (at > start && data[at] != QChar::LineSeparator)
            --at;
        if (at > start) {
            cuts.push_back({at, BlockCutPoint::Kind::LineEnd});
            start = at + 1;
            continue;
        }
        start = BlockCut(data, start, end, room);
        cuts.push_back({start, BlockCutPoint::Kind::Continuation});
    }
    return cuts;
}

bool IsCutContinuation(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kCutContinuationProperty);
}
