#pragma once

#include <QPainterPath>
#include <QSize>
#include <QTransform>

// What filling a shape costs the rasteriser, estimated before it is drawn: the crossings of
// its edges with the picture's pixel rows. A shape of many long edges (a polygon whose
// thousands of points zigzag across the whole picture) costs seconds for one record; past
// kMaxShapeCost a shape is not drawn.
// Qt's antialiased rasteriser also walks every row an edge crosses outside the picture: a
// triangle reaching a million pixels past it took seconds to fill. Such a shape is filled
// as the part of it that lies near the picture, which covers the same pixels.
class DrawingCost {
public:
    // Costs are estimated microseconds of Qt's raster engine, measured on the machine the
    // model was fitted on (bench/metafile: `metafile_bench model` prints the fit).
    // One shape costs at most kMaxShapeCost; past it the shape is not drawn.
    static constexpr double kMaxShapeCost = 100000;

    // Where a shape's edges go in the picture: the crossings of its edges with the pixel rows
    // (each edge counted within the picture's rows), and their length in pixels (within a
    // picture's size of the picture, where Qt's cosmetic stroker walks them).
    struct Reach {
        double crossings = 0;
        double length = 0;
        qsizetype elements = 0;
        double area = 0; // of its box within the picture, in pixels
    };
    static Reach Measure(const QPainterPath& shape, const QTransform& transform, QSize picture);

    // Filling: the antialiased rasteriser costs in proportion to the crossings while its cell
    // pool holds them, and to their square once it overflows and renders in bands (a
    // 48-edge zigzag over a 4000-pixel picture, 192,000 crossings, took 2 s).
    static double FillCost(double crossings);
    // With the pixels it covers written too (some 1.5 ns each).
    static double FillCost(const Reach& reach) {
        return FillCost(reach.crossings) + 0.0015 * reach.area;
    }
    static double ShapeFillCost(const QPainterPath& shape, const QTransform& transform,
                                QSize picture) {
        return FillCost(Measure(shape, transform, picture));
    }
    // Setting a clip rasterises it as a fill; the margin is for the spans it keeps.
    static double ClipCost(double crossings) { return 1.5 * FillCost(crossings); }
    // A line of at most one pixel is walked pixel by pixel; a wider one is filled as its
    // outline, whose two sides cross each row the line crosses.
    enum class Pen { Thin, Wide };
    static double StrokeCost(const Reach& reach, Pen pen);
    // `glyphs` glyphs `pixels` high: drawn from Qt's glyph cache below 64 pixels, each
    // filled as its outline above.
    static double TextCost(qsizetype glyphs, double pixels, QSize picture);

    static double FillCrossings(const QPainterPath& shape, const QTransform& transform,
                                QSize picture) {
        return Measure(shape, transform, picture).crossings;
    }
    static bool Affordable(const QPainterPath& shape, const QTransform& transform, QSize picture) {
        return FillCost(FillCrossings(shape, transform, picture)) <= kMaxShapeCost;
    }
    // The shape to fill under `transform`: the shape itself when it stays within a picture's
    // width and height of the picture, else the part of it in that band, curves flattened,
    // with the same fill rule (an empty shape where the transform cannot be undone).
    static QPainterPath NearPicture(const QPainterPath& shape, const QTransform& transform,
                                    QSize picture);
};
