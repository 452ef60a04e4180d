#pragma once

#include <QPainterPath>
#include <QSize>
#include <QTransform>

// What filling a shape costs the rasteriser, estimated before it is drawn: the crossings of
// its edges with the picture's pixel rows. A shape of many long edges (a polygon whose
// thousands of points zigzag across the whole picture) costs seconds for one record; past
// kMaxFillCrossings a shape is not filled.
// Qt's antialiased rasteriser also walks every row an edge crosses outside the picture: a
// triangle reaching a million pixels past it took seconds to fill. Such a shape is filled
// as the part of it that lies near the picture, which covers the same pixels.
class DrawingCost {
public:
    static constexpr double kMaxFillCrossings = 200000;

    // `transform` takes the shape to the picture's pixels.
    static double FillCrossings(const QPainterPath& shape, const QTransform& transform,
                                QSize picture);
    static bool Affordable(const QPainterPath& shape, const QTransform& transform, QSize picture) {
        return FillCrossings(shape, transform, picture) <= kMaxFillCrossings;
    }
    // The shape to fill under `transform`: the shape itself when it stays within a picture's
    // width and height of the picture, else the part of it in that band, curves flattened,
    // with the same fill rule (an empty shape where the transform cannot be undone).
    static QPainterPath NearPicture(const QPainterPath& shape, const QTransform& transform,
                                    QSize picture);
};
