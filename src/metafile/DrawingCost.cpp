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

double DrawingCost::FillCrossings(const QPainterPath& shape, const QTransform& transform,
                                  QSize picture) {
    const double bottom = picture.height();
    double crossings = 0;
    double previous = 0;
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        double y = transform.map(QPointF(e.x, e.y)).y();
        y = std::isfinite(y) ? std::clamp(y, 0.0, bottom) : 0.0;
        // Edges short of a row still cost a little each.
        if (!e.isMoveTo())
            crossings += std::abs(y - previous) + 1;
        previous = y;
    }
    return crossings;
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
