#include "metafile/DrawingCost.h"

#include <algorithm>
#include <cmath>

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
