#include "reading/PlainTextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {
// Wider than any page, for a document that is not wrapped at a width.
constexpr qreal kUnbounded = 1e7;
// More than a text area shows above a block it scrolls to (a screen's height at any zoom).
constexpr qreal kSettledAbove = 2500;
} // namespace

PlainTextLayout::PlainTextLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}

void PlainTextLayout::documentChanged(int, int, int) {
    // A shown document is not edited: a change that keeps its blocks and characters is one
    // of formats (the zoom) or of the page width, and its lines stay as they were.
    const QTextDocument* doc = document();
    if (int(lines_.size()) != doc->blockCount() || characters_ != doc->characterCount())
        CountLines();
    for (const int number : laidOut_) {
        QTextBlock block = doc->findBlockByNumber(number);
        if (block.isValid())
            block.clearLayout();
    }
    laidOut_.clear();
    Estimate();
    emit documentSizeChanged(documentSize());
    emit update();
}

void PlainTextLayout::CountLines() {
    const QTextDocument* doc = document();
    lines_.assign(size_t(doc->blockCount()), Lines{});
    characters_ = doc->characterCount();
    int n = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++n) {
        const QString text = block.text();
        lines_[size_t(n)] = {int(text.count(QChar::LineSeparator)) + 1, int(text.size())};
    }
}

qreal PlainTextLayout::AvailableWidth() const {
    const qreal page = document()->pageSize().width();
    if (page <= 0 || document()->defaultTextOption().wrapMode() == QTextOption::NoWrap)
        return kUnbounded;
    return std::max<qreal>(1, page - 2 * document()->documentMargin());
}

void PlainTextLayout::Estimate() {
    const QTextDocument* doc = document();
    QFont font = doc->defaultFont();
    const QTextBlock first = doc->begin();
    if (first.isValid() && !first.begin().atEnd())
        font = first.begin().fragment().charFormat().font().resolve(font);
    // A line's height as a layout gives it, which rounds the font's ascent and descent.
    QTextLayout probe(QStringLiteral("x"), font);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(kUnbounded);
    const qreal lineHeight = line.height();
    probe.endLayout();
    const QFontMetricsF metrics(font);
    const qreal perLine = std::max<qreal>(1, AvailableWidth() / metrics.averageCharWidth());
    const size_t count = lines_.size();
    heights_.resize(count);
    exact_.assign(count, 0);
    tree_.assign(count + 1, 0);
    total_ = 0;
    for (size_t i = 0; i < count; ++i) {
        const Lines& l = lines_[i];
        const qreal wrapped = std::max<qreal>(l.count, std::ceil(l.chars / perLine));
        heights_[i] = wrapped * lineHeight;
        total_ += heights_[i];
        tree_[i + 1] += heights_[i];
        const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
        if (parent <= count)
            tree_[parent] += tree_[i + 1];
    }
}

qreal PlainTextLayout::Top(int block) const {
    qreal top = 0;
    for (int i = block; i > 0; i -= i & -i)
        top += tree_[size_t(i)];
    return top;
}

int PlainTextLayout::BlockAt(qreal y) const {
    // The last block whose top is at or above y.
    int at = 0;
    int step = 1;
    while (step * 2 <= int(heights_.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = at + step;
        if (next <= int(heights_.size()) && tree_[size_t(next)] <= y) {
            at = next;
            y -= tree_[size_t(next)];
        }
    }
    return std::min(at, std::max(0, int(heights_.size()) - 1));
}

void PlainTextLayout::SetHeight(int block, qreal height) const {
    const qreal delta = height - heights_[size_t(block)];
    if (delta == 0)
        return;
    heights_[size_t(block)] = height;
    total_ += delta;
    for (size_t i = size_t(block) + 1; i < tree_.size(); i += i & (~i + 1))
        tree_[i] += delta;
    ReportSizeLater();
}

void PlainTextLayout::ReportSizeLater() const {
    // Not while the area draws or asks where a position is: once the event loop is back.
    if (sizeReportPending_)
        return;
    sizeReportPending_ = true;
    QMetaObject::invokeMethod(
        const_cast<PlainTextLayout*>(this),
        [this] {
            sizeReportPending_ = false;
            emit const_cast<PlainTextLayout*>(this)->documentSizeChanged(documentSize());
        },
        Qt::QueuedConnection);
}

void PlainTextLayout::LayOut(const QTextBlock& block) const {
    const int number = block.blockNumber();
    if (number < 0 || size_t(number) >= heights_.size())
        return;
    QTextLayout* layout = block.layout();
    const qreal margin = document()->documentMargin();
    if (!exact_[size_t(number)]) {
        layout->setTextOption(document()->defaultTextOption());
        const qreal width = AvailableWidth();
        qreal height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        exact_[size_t(number)] = 1;
        laidOut_.push_back(number);
        SetHeight(number, height);
    }
    layout->setPosition(QPointF(margin, margin + Top(number)));
}

QRectF PlainTextLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid() || block.document() != document())
        return {};
    // The text that will be shown above it when the area scrolls to it is laid out too, so
    // that its place no longer moves when that text is drawn.
    qreal above = 0;
    for (QTextBlock b = block.previous(); b.isValid() && above < kSettledAbove; b = b.previous()) {
        LayOut(b);
        above += heights_[size_t(b.blockNumber())];
    }
    LayOut(block);
    const QTextLayout* layout = block.layout();
    const qreal width =
        std::min(AvailableWidth(), std::max<qreal>(layout->boundingRect().width(), 1));
    return QRectF(layout->position(), QSizeF(width, heights_[size_t(block.blockNumber())]));
}

QSizeF PlainTextLayout::documentSize() const {
    const qreal margin = document()->documentMargin();
    const qreal page = document()->pageSize().width();
    return QSizeF(page > 0 ? page : AvailableWidth() + 2 * margin, total_ + 2 * margin);
}

QRectF PlainTextLayout::frameBoundingRect(QTextFrame* frame) const {
    if (frame != document()->rootFrame())
        return {};
    return QRectF(QPointF(0, 0), documentSize());
}

int PlainTextLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    const QTextDocument* doc = document();
    if (heights_.empty())
        return accuracy == Qt::FuzzyHit ? 0 : -1;
    const qreal margin = doc->documentMargin();
    const qreal y = point.y() - margin;
    if (y < 0 && accuracy == Qt::ExactHit)
        return -1;
    if (y >= total_) {
        if (accuracy == Qt::ExactHit)
            return -1;
        return doc->characterCount() - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(BlockAt(std::max<qreal>(0, y)));
    LayOut(block);
    const QTextLayout* layout = block.layout();
    const QPointF local = point - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (local.y() >= line.y() + line.height() && i + 1 < layout->lineCount())
            continue;
        if (accuracy == Qt::ExactHit &&
            (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth()))
            return -1;
        return block.position() + line.xToCursor(local.x());
    }
    return accuracy == Qt::FuzzyHit ? block.position() : -1;
}

void PlainTextLayout::draw(QPainter* painter, const PaintContext& context) {
    const QTextDocument* doc = document();
    if (heights_.empty())
        return;
    const qreal margin = doc->documentMargin();
    const QRectF clip =
        context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block =
             doc->findBlockByNumber(BlockAt(std::max<qreal>(0, clip.top() - margin)));
         block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingRect(block);
        if (box.top() > clip.bottom())
            break;
        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> marks;
        for (const Selection& s : context.selections) {
            const int from = std::max(s.cursor.selectionStart() - start, 0);
            const int to = std::min(s.cursor.selectionEnd() - start, length);
            if (from < to)
                marks.append({from, to - from, s.format});
        }
        QTextLayout* layout = block.layout();
        layout->draw(painter, QPointF(0, 0), marks, clip);
        const int cursor = context.cursorPosition;
        if (cursor >= start && cursor < start + length)
            layout->drawCursor(painter, QPointF(0, 0), cursor - start, cursorWidth);
    }
    painter->restore();
}
