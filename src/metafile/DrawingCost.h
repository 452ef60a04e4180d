#pragma once

#include <QPainterPath>
#include <QSize>
#include <QTransform>

// What filling a shape costs the rasteriser, estimated before it is drawn: the crossings of
// its edges with the picture's pixel rows. A shape of many long edges (a polygon whose
// thousands of points zigzag across the whole picture) costs seconds for one record; past
// kMaxFillCrossings a shape is not filled.
class DrawingCost {
public:
    static constexpr double kMaxFillCrossings = 200000;

    // `transform` takes the shape to the picture's pixels.
    static double FillCrossings(const QPainterPath& shape, const QTransform& transform,
                                QSize picture);
    static bool Affordable(const QPainterPath& shape, const QTransform& transform, QSize picture) {
        return FillCrossings(shape, transform, picture) <= kMaxFillCrossings;
    }
};
