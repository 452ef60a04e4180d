#pragma once

#include <QAbstractTextDocumentLayout>
#include <vector>

class QTextBlock;

// The layout of a plain-text document for a text area: it lays out only the blocks that are
// drawn, hit or asked for, so that opening, scrolling to the end or moving to a match in
// a document of many megabytes never lays out all of it. A block not laid out yet counts
// with an estimated height (its lines, wrapped at the average character width); the
// document's size follows as blocks are laid out. Blocks are stacked one under the other
// inside the document's margin, each laid out with the document's default text option,
// as Qt's own layout does for text without paragraph formats, tables or frames.
class PlainTextLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit PlainTextLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // How many blocks have been laid out since the document last changed (tests).
    int LaidOutBlocks() const { return int(laidOut_.size()); }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Lines {
        int count = 1; // the block's lines before wrapping
        int chars = 0;
    };

    void CountLines();
    void Estimate();
    qreal AvailableWidth() const;
    // Lays the block out unless it is; its layout's position is its place in the document.
    void LayOut(const QTextBlock& block) const;
    qreal Top(int block) const;
    // The block at y (from the top of the first block), by the heights as they stand.
    int BlockAt(qreal y) const;
    void SetHeight(int block, qreal height) const;
    void ReportSizeLater() const;

    std::vector<Lines> lines_;
    int characters_ = -1;
    // Heights of every block, and a Fenwick tree of them for the tops.
    mutable std::vector<qreal> heights_;
    mutable std::vector<qreal> tree_;
    mutable std::vector<char> exact_;
    mutable std::vector<int> laidOut_;
    mutable qreal total_ = 0;
    mutable bool sizeReportPending_ = false;
};
