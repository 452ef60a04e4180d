#include "metafile/PictureClip.h"

#include "metafile/DrawingCost.h"
#include "metafile/RenderBudget.h"

namespace {

constexpr int kMaxClipElements = 4096;

QPainterPath Box(const QPainterPath& area) {
    QPainterPath box;
    box.addRect(area.boundingRect());
    return box;
}

} // namespace

void PictureClip::Combine(std::optional<QPainterPath>& clip, QPainterPath area, Mode mode,
                          QSize picture, RenderBudget& budget) {
    QPainterPath whole;
    whole.addRect(QRectF(QPointF(0, 0), QSizeF(picture)));
    QPainterPath current = clip.value_or(whole);
    // The boolean operations cost about the square of the elements they are given: the
    // bound holds before the operation, not only after it.
    if (mode != Mode::Copy && current.elementCount() + area.elementCount() > kMaxClipElements) {
        area = Box(area);
        if (current.elementCount() + area.elementCount() > kMaxClipElements)
            current = Box(current);
    }
    const double elements = double(current.elementCount() + area.elementCount());
    budget.Charge(0.005 * elements * elements);
    switch (mode) {
    case Mode::And:
        clip = current.intersected(area);
        break;
    case Mode::Or:
        clip = current.united(area);
        break;
    case Mode::Xor:
        clip = current.united(area).subtracted(current.intersected(area));
        break;
    case Mode::Diff:
        clip = current.subtracted(area);
        break;
    case Mode::Copy:
        clip = area;
        break;
    }
    if (clip->elementCount() > kMaxClipElements)
        clip = Box(*clip);
}

void PictureClip::Apply(QPainter& painter, const std::optional<QPainterPath>& clip, QSize picture,
                        RenderBudget& budget) {
    painter.resetTransform();
    if (!clip) {
        painter.setClipping(false);
        return;
    }
    const QPainterPath near = DrawingCost::NearPicture(*clip, QTransform(), picture);
    const DrawingCost::Reach reach = DrawingCost::Measure(near, QTransform(), picture);
    const double cost = DrawingCost::ClipCost(reach.crossings) + 0.0015 * reach.area;
    if (cost > DrawingCost::kMaxShapeCost) {
        painter.setClipPath(Box(near));
        return;
    }
    budget.Charge(cost);
    painter.setClipPath(near);
}
