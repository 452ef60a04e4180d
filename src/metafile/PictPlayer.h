#pragma once

#include "metafile/MetafileRenderer.h"

#include <QByteArrayView>
#include <QRectF>

class QPainter;
class RenderBudget;

// Plays a QuickDraw picture (Mac PICT, version 1 or 2, as \macpict holds it: without the
// 512-byte file header, or with it) over a QPainter: lines, rectangles, rounded rectangles,
// ovals, arcs, polygons and regions (as their boxes), framed, painted, erased, filled or
// inverted; text in the picture's fonts; 1-bit and indexed bitmaps (BitsRect, PackBitsRect)
// and direct 16- and 32-bit ones (DirectBitsRect). Patterns are drawn as the colour their
// density gives. Bounded by the same budget and cost model as the metafile players.
class PictPlayer {
public:
    PictPlayer(QByteArrayView bytes, const MetafileLimits& limits);

    bool Valid() const { return valid_; }
    // The picture's frame, in points (1/72 inch).
    QRectF Frame() const { return frame_; }

    // False when the budget ran out before the end.
    bool Play(QPainter& painter, QSize size, RenderBudget& budget) const;

private:
    QByteArrayView bytes_;
    MetafileLimits limits_;
    qsizetype start_ = 0; // the picture's size word
    QRectF frame_;
    bool valid_ = false;
};
