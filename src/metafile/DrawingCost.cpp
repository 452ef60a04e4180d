#include "metafile/DrawingCost.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

// One polygon cut by a half-plane (Sutherland-Hodgman): what lies beyond the edge is replaced
// by the stretch of the edge between the crossings. Inside the half-plane every point keeps
// its winding number, so either fill rule fills the same points there.
template <typename Inside, typename Cross>
QPolygonF CutBy(const QPolygonF& polygon, Inside inside, Cross cross) {
    QPolygonF out;
    if (polygon.isEmpty())
        return out;
    out.reserve(polygon.size() + 4);
    QPointF previous = polygon.back();
    bool previousIn = inside(previous);
    for (const QPointF& p : polygon) {
        const bool in = inside(p);
        if (in != previousIn)
            out.append(cross(previous, p));
        if (in)
            out.append(p);
        previous = p;
        previousIn = in;
    }
    return out;
}

QPointF AtX(QPointF a, QPointF b, double x) {
    return {x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())};
}

QPointF AtY(QPointF a, QPointF b, double y) {
    return {a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y};
}

QPolygonF CutTo(QPolygonF polygon, const QRectF& band) {
    const double left = band.left(), right = band.right(), top = band.top(), bottom = band.bottom();
    polygon = CutBy(
        polygon, [&](QPointF p) { return p.x() >= left; },
        [&](QPointF a, QPointF b) { return AtX(a, b, left); });
    polygon = CutBy(
        polygon, [&](QPointF p) { return p.x() <= right; },
        [&](QPointF a, QPointF b) { return AtX(a, b, right); });
    polygon = CutBy(
        polygon, [&](QPointF p) { return p.y() >= top; },
        [&](QPointF a, QPointF b) { return AtY(a, b, top); });
    return CutBy(
        polygon, [&](QPointF p) { return p.y() <= bottom; },
        [&](QPointF a, QPointF b) { return AtY(a, b, bottom); });
}

} // namespace

DrawingCost::Reach DrawingCost::Measure(const QPainterPath& shape, const QTransform& transform,
                                        QSize picture) {
    const double w = picture.width(), h = picture.height();
    Reach reach;
    reach.elements = shape.elementCount();
    QPointF previous;
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        QPointF p = transform.map(QPointF(e.x, e.y));
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            p = QPointF();
        p = QPointF(std::clamp(p.x(), -w, 2 * w), std::clamp(p.y(), -h, 2 * h));
        if (!e.isMoveTo()) {
            // Edges short of a row still cost a little each.
            const double y0 = std::clamp(previous.y(), 0.0, h), y1 = std::clamp(p.y(), 0.0, h);
            reach.crossings += std::abs(y1 - y0) + 1;
            reach.length +=
                std::max(std::abs(p.x() - previous.x()), std::abs(p.y() - previous.y()));
        }
        previous = p;
    }
    const QRectF box = transform.mapRect(shape.controlPointRect())
                           .intersected(QRectF(QPointF(0, 0), QSizeF(picture)));
    if (box.isValid() && std::isfinite(box.width()) && std::isfinite(box.height()))
        reach.area = box.width() * box.height();
    return reach;
}

double DrawingCost::FillCost(double crossings) {
    // Fitted over zigzags of 8 to 48 edges across pictures of 1000 to 4000 pixels.
    return 0.5 * crossings + crossings * crossings / 18500;
}

double DrawingCost::StrokeCost(const Reach& reach, Pen pen) {
    if (pen == Pen::Thin)
        return 0.025 * reach.length + 0.1 * double(reach.elements);
    // Joins and caps add to the outline: a pen of two pixels took the longest.
    return 1.7 * FillCost(2 * reach.crossings + 4 * double(reach.elements));
}

double DrawingCost::TextCost(qsizetype glyphs, double pixels, QSize picture) {
    if (pixels < 64)
        return 3.0 * double(glyphs);
    // Each glyph's outline is filled apart, over the rows of it the picture shows.
    return double(glyphs) * FillCost(4 * std::min(pixels, double(picture.height())));
}

QPainterPath DrawingCost::NearPicture(const QPainterPath& shape, const QTransform& transform,
                                      QSize picture) {
    const double w = picture.width(), h = picture.height();
    const QRectF band(-w, -h, 3 * w, 3 * h);
    if (band.contains(transform.mapRect(shape.controlPointRect())))
        return shape;
    bool invertible = false;
    const QTransform back = transform.inverted(&invertible);
    QPainterPath near;
    near.setFillRule(shape.fillRule());
    if (!invertible)
        return near;
    for (const QPolygonF& polygon : shape.toSubpathPolygons(transform)) {
        // A point that is not a number leaves its polygon without an inside to fill.
        if (std::any_of(polygon.begin(), polygon.end(),
                        [](QPointF p) { return !std::isfinite(p.x()) || !std::isfinite(p.y()); }))
            continue;
        const QPolygonF cut = CutTo(polygon, band);
        if (cut.size() >= 3)
            near.addPolygon(back.map(cut));
    }
    return near;
}
