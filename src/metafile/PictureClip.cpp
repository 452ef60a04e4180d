#include "metafile/PictureClip.h"

#include "metafile/DrawingCost.h"

namespace {

constexpr int kMaxClipElements = 4096;

} // namespace

void PictureClip::Combine(std::optional<QPainterPath>& clip, const QPainterPath& area, Mode mode,
                          QSize picture) {
    QPainterPath whole;
    whole.addRect(QRectF(QPointF(0, 0), QSizeF(picture)));
    const QPainterPath current = clip.value_or(whole);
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
    if (clip->elementCount() > kMaxClipElements) {
        QPainterPath box;
        box.addRect(clip->boundingRect());
        clip = box;
    }
}

void PictureClip::Apply(QPainter& painter, const std::optional<QPainterPath>& clip, QSize picture) {
    painter.resetTransform();
    if (clip)
        painter.setClipPath(DrawingCost::NearPicture(*clip, QTransform(), picture));
    else
        painter.setClipping(false);
}
