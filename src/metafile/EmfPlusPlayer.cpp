#include "metafile/EmfPlusPlayer.h"

#include "metafile/ByteReader.h"
#include "metafile/DrawingCost.h"
#include "metafile/EmfPlusRecord.h"
#include "metafile/PictureClip.h"
#include "metafile/RenderBudget.h"

#include <QBuffer>
#include <QImageReader>
#include <QLinearGradient>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr uint32_t kEmfPlusSignature = 0x2B464D45; // "EMF+"
constexpr uint16_t kColourFlag = 0x8000, kCompressed = 0x4000, kAppend = 0x2000, kClosed = 0x2000,
                   kWinding = 0x2000, kRelative = 0x0800, kContinued = 0x8000;
constexpr size_t kMaxSaved = 1024;

// Settings that change how records look but not what they draw.
bool IsQuality(EmfPlusRecord type) {
    return type >= EmfPlusRecord::SetRenderingOrigin &&
           type <= EmfPlusRecord::SetCompositingQuality;
}

bool Known(EmfPlusRecord type) {
    using R = EmfPlusRecord;
    switch (type) {
    case R::Header:
    case R::EndOfFile:
    case R::Comment:
    case R::GetDC:
    case R::Object:
    case R::Clear:
    case R::FillRects:
    case R::DrawRects:
    case R::FillPolygon:
    case R::DrawLines:
    case R::FillEllipse:
    case R::DrawEllipse:
    case R::FillPath:
    case R::DrawPath:
    case R::FillPie:
    case R::DrawPie:
    case R::DrawArc:
    case R::FillClosedCurve:
    case R::DrawClosedCurve:
    case R::DrawCurve:
    case R::DrawBeziers:
    case R::DrawImage:
    case R::DrawImagePoints:
    case R::Save:
    case R::Restore:
    case R::SetWorldTransform:
    case R::ResetWorldTransform:
    case R::MultiplyWorldTransform:
    case R::TranslateWorldTransform:
    case R::ScaleWorldTransform:
    case R::RotateWorldTransform:
    case R::SetPageTransform:
    case R::ResetClip:
    case R::SetClipRect:
        return true;
    default:
        return IsQuality(type);
    }
}

QColor Argb(uint32_t v) {
    return QColor::fromRgba(v);
}

bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

QTransform Matrix(const ByteReader& r, qsizetype at) {
    return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
                      r.F32(at + 20));
}

QRectF Rect(const ByteReader& r, qsizetype at, bool compressed) {
    if (compressed)
        return QRectF(r.I16(at), r.I16(at + 2), r.I16(at + 4), r.I16(at + 6));
    return QRectF(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12));
}

bool FiniteRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// `count` points from `at`, or none when they are not all there or not finite.
QPolygonF Points(const ByteReader& r, qsizetype at, uint32_t count, bool compressed) {
    const qsizetype each = compressed ? 4 : 8;
    if (!r.Has(at, qsizetype(count) * each))
        return {};
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (uint32_t i = 0; i < count; ++i) {
        const qsizetype p = at + qsizetype(i) * each;
        const QPointF point =
            compressed ? QPointF(r.I16(p), r.I16(p + 2)) : QPointF(r.F32(p), r.F32(p + 4));
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            return {};
        points.append(point);
    }
    return points;
}

// A cardinal spline through `points` as GDI+ draws it: each segment a Bézier curve whose
// control points follow the neighbouring points by a third of `tension`.
QPainterPath CardinalSpline(const QPolygonF& points, double tension, bool closed, int first = 0,
                            int segments = -1) {
    QPainterPath path;
    const int n = int(points.size());
    if (n < 2 || !std::isfinite(tension))
        return path;
    const int count = closed ? n : n - 1;
    first = std::clamp(first, 0, count - 1);
    segments = segments < 0 ? count - first : std::min(segments, count - first);
    const auto at = [&](int i) {
        if (closed)
            return points[((i % n) + n) % n];
        return points[std::clamp(i, 0, n - 1)];
    };
    const double t = tension / 3;
    path.moveTo(at(first));
    for (int i = first; i < first + segments; ++i)
        path.cubicTo(at(i) + t * (at(i + 1) - at(i - 1)), at(i + 1) - t * (at(i + 2) - at(i)),
                     at(i + 1));
    if (closed)
        path.closeSubpath();
    return path;
}

// An EmfPlusBrush at `at`; Qt::NoBrush when it is of a kind not drawn here.
QBrush ReadBrush(const ByteReader& r, qsizetype at) {
    const uint32_t type = r.U32(at + 4);
    switch (type) {
    case 0: // solid
        return QBrush(Argb(r.U32(at + 8)));
    case 1: { // hatch: drawn in its foreground colour over its background, as a blend
        const QColor fore = Argb(r.U32(at + 12)), back = Argb(r.U32(at + 16));
        return QBrush(QColor((fore.red() + back.red()) / 2, (fore.green() + back.green()) / 2,
                             (fore.blue() + back.blue()) / 2,
                             std::max(fore.alpha(), back.alpha())));
    }
    case 4: { // linear gradient between its two end colours
        const QRectF rect(r.F32(at + 16), r.F32(at + 20), r.F32(at + 24), r.F32(at + 28));
        if (!FiniteRect(rect))
            return Qt::NoBrush;
        QLinearGradient g(rect.topLeft(), rect.topRight());
        g.setColorAt(0, Argb(r.U32(at + 32)));
        g.setColorAt(1, Argb(r.U32(at + 36)));
        return QBrush(g);
    }
    default:
        return Qt::NoBrush;
    }
}

} // namespace

EmfPlusPlayer::EmfPlusPlayer(QPainter& painter, QSize picture, const QTransform& deviceToPicture,
                             RenderBudget& budget)
    : painter_(painter), picture_(picture), deviceToPicture_(deviceToPicture), budget_(budget) {}

bool EmfPlusPlayer::IsEmfPlus(QByteArrayView comment) {
    return ByteReader(comment).U32(0) == kEmfPlusSignature;
}

bool EmfPlusPlayer::IsDualHeader(QByteArrayView comment) {
    const ByteReader r(comment);
    return IsEmfPlus(comment) && EmfPlusRecord(r.U16(4)) == EmfPlusRecord::Header && (r.U16(6) & 1);
}

bool EmfPlusPlayer::UsesOnlyKnownRecords(QByteArrayView comment) {
    const ByteReader r(comment);
    qsizetype at = 4;
    while (r.Has(at, 12)) {
        const auto type = EmfPlusRecord(r.U16(at));
        const uint32_t size = r.U32(at + 4);
        if (!Known(type))
            return false;
        if (type == EmfPlusRecord::Object) {
            // Fonts and the like draw what is not played here; an object continued over
            // several records (a large image) is not read.
            const uint16_t objectFlags = r.U16(at + 2);
            const int kind = (objectFlags >> 8) & 0x7F;
            if (kind < 1 || kind == 4 || kind > 5 || (objectFlags & kContinued))
                return false;
        }
        if (size < 12 || size > r.Size() - at)
            break;
        at += size;
    }
    return true;
}

bool EmfPlusPlayer::Play(QByteArrayView comment) {
    const ByteReader r(comment);
    qsizetype at = 4;
    while (r.Has(at, 12)) {
        if (!budget_.Step())
            return false;
        const auto type = EmfPlusRecord(r.U16(at));
        const uint16_t flags = r.U16(at + 2);
        const uint32_t size = r.U32(at + 4);
        const uint32_t dataSize = r.U32(at + 8);
        if (size < 12 || size > r.Size() - at || dataSize > size - 12)
            break;
        gdiDraws_ = false;
        PlayRecord(type, flags, r.Span(at + 12, dataSize));
        at += size;
    }
    return true;
}

QTransform EmfPlusPlayer::Transform() const {
    double unit = 1; // World, Display and Pixel: the reference device's pixels
    switch (pageUnit_) {
    case 3:
        unit = 1.0 / 72;
        break; // Point
    case 4:
        unit = 1.0;
        break; // Inch
    case 5:
        unit = 1.0 / 300;
        break; // Document
    case 6:
        unit = 1.0 / 25.4;
        break; // Millimetre
    default:
        break;
    }
    const bool physical = pageUnit_ >= 3 && pageUnit_ <= 6;
    const QTransform page = QTransform::fromScale(pageScale_ * (physical ? unit * dpiX_ : 1),
                                                  pageScale_ * (physical ? unit * dpiY_ : 1));
    return state_.world * page * deviceToPicture_;
}

void EmfPlusPlayer::ApplyClip() {
    PictureClip::Apply(painter_, state_.clip, picture_, budget_);
}

QBrush EmfPlusPlayer::BrushFor(uint16_t flags, uint32_t idOrColor) const {
    if (flags & kColourFlag)
        return QBrush(Argb(idOrColor));
    if (idOrColor < objects_.size() && objects_[idOrColor].kind == Object::Kind::Brush)
        return objects_[idOrColor].brush;
    return Qt::NoBrush;
}

const QPen* EmfPlusPlayer::PenFor(uint32_t id) const {
    if (id < objects_.size() && objects_[id].kind == Object::Kind::Pen)
        return &objects_[id].pen;
    return nullptr;
}

void EmfPlusPlayer::Fill(const QPainterPath& path, const QBrush& brush) {
    if (brush.style() == Qt::NoBrush)
        return;
    const QTransform t = Transform();
    const double cost = DrawingCost::ShapeFillCost(path, t, picture_);
    if (cost > DrawingCost::kMaxShapeCost || !budget_.Charge(cost))
        return;
    painter_.setTransform(t);
    painter_.fillPath(DrawingCost::NearPicture(path, t, picture_), brush);
}

void EmfPlusPlayer::Stroke(const QPainterPath& path, const QPen& pen) {
    const QTransform t = Transform();
    QPen shown = pen;
    const double scale = std::sqrt(std::abs(t.determinant()));
    const double widest = 4.0 * (picture_.width() + picture_.height()) + 16;
    if (std::isfinite(scale) && scale > 0 && shown.widthF() * scale > widest)
        shown.setWidthF(widest / scale);
    const auto kind = shown.widthF() * scale <= 1 ? DrawingCost::Pen::Thin : DrawingCost::Pen::Wide;
    const double cost = DrawingCost::StrokeCost(DrawingCost::Measure(path, t, picture_), kind);
    if (cost > DrawingCost::kMaxShapeCost || !budget_.Charge(cost))
        return;
    painter_.setTransform(t);
    painter_.strokePath(path, shown);
}

QImage EmfPlusPlayer::ReadImage(const ByteReader& r) {
    // EmfPlusImage: version, type (1: a bitmap); EmfPlusBitmap: width, height, stride,
    // pixel format, type (0: pixels, 1: a compressed file), then the data.
    if (r.U32(4) != 1)
        return {};
    const int width = r.I32(8), height = r.I32(12), stride = r.I32(16);
    const uint32_t format = r.U32(20), type = r.U32(24);
    const qsizetype at = 28;
    const QByteArrayView data = r.Span(at, r.Size() - at);
    const qint64 allowed = std::min(budget_.BitmapPixelsLeft(), qint64(16) * 1024 * 1024);
    QImage image;
    if (type == 1) {
        QByteArray bytes = data.toByteArray();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > allowed)
            return {};
        image = reader.read();
    } else {
        // 32-bit ARGB, premultiplied ARGB and RGB, 24-bit RGB: rows from the top, BGR(A).
        const int bytesPerPixel = format == 0x00021808 ? 3 : 4;
        const bool alpha = format == 0x0026200A || format == 0x000E200B;
        const bool known = format == 0x0026200A || format == 0x000E200B || format == 0x00022009 ||
                           format == 0x00021808;
        if (!known || width <= 0 || height <= 0 || qint64(width) * height > allowed ||
            qint64(stride) < qint64(width) * bytesPerPixel || qint64(stride) * height > data.size())
            return {};
        image = QImage(width, height,
                       format == 0x000E200B ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_ARGB32);
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(data.data()) + qsizetype(y) * stride;
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = row + qsizetype(x) * bytesPerPixel;
                line[x] = qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
            }
        }
    }
    budget_.Took(image);
    return image;
}

void EmfPlusPlayer::DrawImage(uint32_t id, const QRectF& source, const QPolygonF& corners) {
    if (id >= objects_.size() || objects_[id].kind != Object::Kind::Image || corners.size() < 3)
        return;
    const QImage& image = objects_[id].image;
    const QRectF from = source.intersected(QRectF(image.rect()));
    if (image.isNull() || from.isEmpty())
        return;
    const QPointF a = corners[0], across = corners[1] - a, down = corners[2] - a;
    const QTransform place =
        QTransform::fromTranslate(-from.x(), -from.y()) *
        QTransform(across.x() / from.width(), across.y() / from.width(), down.x() / from.height(),
                   down.y() / from.height(), a.x(), a.y()) *
        Transform();
    if (!Finite(place))
        return;
    const QRectF covered = place.mapRect(from).intersected(QRectF(QPointF(0, 0), QSizeF(picture_)));
    if (!budget_.Charge(0.01 * covered.width() * covered.height()))
        return;
    painter_.save();
    painter_.setTransform(place);
    painter_.drawImage(from, image, from);
    painter_.restore();
}

void EmfPlusPlayer::ReadObject(uint16_t flags, const ByteReader& r) {
    const uint32_t id = flags & 0xFF;
    const int kind = (flags >> 8) & 0x7F;
    if (id >= objects_.size() || (flags & kContinued))
        return;
    Object object;
    switch (kind) {
    case 1:
        object.kind = Object::Kind::Brush;
        object.brush = ReadBrush(r, 0);
        break;
    case 2: { // pen: version, type, then the pen data and its brush
        const uint32_t penFlags = r.U32(8);
        const double width = r.F32(16);
        qsizetype at = 20;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
        Qt::PenStyle style = Qt::SolidLine;
        auto capOf = [](uint32_t v) {
            return v == 1 ? Qt::SquareCap : v == 2 ? Qt::RoundCap : Qt::FlatCap;
        };
        if (penFlags & 0x0001)
            at += 24; // a transform of the pen's own
        if (penFlags & 0x0002)
            cap = capOf(r.U32(at)), at += 4;
        if (penFlags & 0x0004)
            at += 4;
        if (penFlags & 0x0008) {
            const uint32_t j = r.U32(at);
            join = j == 1 ? Qt::BevelJoin : j == 2 ? Qt::RoundJoin : Qt::MiterJoin;
            at += 4;
        }
        if (penFlags & 0x0010)
            at += 4;
        if (penFlags & 0x0020) {
            const uint32_t s = r.U32(at);
            style = s == 1   ? Qt::DashLine
                    : s == 2 ? Qt::DotLine
                    : s == 3 ? Qt::DashDotLine
                    : s == 4 ? Qt::DashDotDotLine
                             : Qt::SolidLine;
            at += 4;
        }
        if (penFlags & 0x0040)
            at += 4;
        if (penFlags & 0x0080)
            at += 4;
        if (penFlags & 0x0100)
            at += 4 + 4 * qsizetype(std::min<uint32_t>(r.U32(at), 1u << 20));
        if (penFlags & 0x0200)
            at += 4;
        if (penFlags & 0x0400)
            at += 4 + 4 * qsizetype(std::min<uint32_t>(r.U32(at), 1u << 20));
        if (penFlags & 0x1800)
            return; // custom caps: the brush's place is not worth finding
        if (!std::isfinite(width) || r.Short())
            return;
        QPen pen(ReadBrush(r, at), std::max(0.0, width), style, cap, join);
        object.kind = Object::Kind::Pen;
        object.pen = pen;
        break;
    }
    case 5: // image
        object.kind = Object::Kind::Image;
        object.image = ReadImage(r);
        break;
    case 3: { // path
        const uint32_t count = r.U32(4);
        const uint32_t pathFlags = r.U32(8);
        if (pathFlags & (kRelative | 0x1000))
            return; // relative points and run-length types are not read
        const bool compressed = pathFlags & kCompressed;
        const QPolygonF points = Points(r, 12, count, compressed);
        const qsizetype typesAt = 12 + qsizetype(count) * (compressed ? 4 : 8);
        if (points.size() != qsizetype(count) || !r.Has(typesAt, count))
            return;
        QPainterPath path;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t t = r.U8(typesAt + i);
            const QPointF& p = points[i];
            if ((t & 0x0F) == 0)
                path.moveTo(p);
            else if ((t & 0x0F) == 3 && i + 2 < count) {
                path.cubicTo(p, points[i + 1], points[i + 2]);
                i += 2;
            } else
                path.lineTo(p);
            if (r.U8(typesAt + i) & 0x80)
                path.closeSubpath();
        }
        object.kind = Object::Kind::Path;
        object.path = path;
        break;
    }
    default:
        return;
    }
    objects_[id] = std::move(object);
}

void EmfPlusPlayer::PlayRecord(EmfPlusRecord type, uint16_t flags, QByteArrayView data) {
    const ByteReader r(data);
    if (!PlayState(type, flags, r) && !PlayDrawing(type, flags, r))
        PlayCurvesAndImages(type, flags, r);
}

bool EmfPlusPlayer::PlayState(EmfPlusRecord type, uint16_t flags, const ByteReader& r) {
    using R = EmfPlusRecord;
    switch (type) {
    case R::Header: {
        const double x = r.U32(8), y = r.U32(12);
        if (x > 0 && y > 0 && x < 1e6 && y < 1e6)
            dpiX_ = x, dpiY_ = y;
        break;
    }
    case R::GetDC:
        gdiDraws_ = true;
        break;
    case R::Object:
        ReadObject(flags, r);
        break;
    case R::Save:
        if (saved_.size() < kMaxSaved)
            saved_.emplace_back(r.U32(0), state_);
        break;
    case R::Restore: {
        const uint32_t index = r.U32(0);
        for (size_t i = saved_.size(); i-- > 0;) {
            if (saved_[i].first == index) {
                state_ = saved_[i].second;
                saved_.resize(i);
                ApplyClip();
                break;
            }
        }
        break;
    }
    case R::SetWorldTransform: {
        const QTransform t = Matrix(r, 0);
        if (Finite(t) && !r.Short())
            state_.world = t;
        break;
    }
    case R::ResetWorldTransform:
        state_.world = QTransform();
        break;
    case R::MultiplyWorldTransform:
    case R::TranslateWorldTransform:
    case R::ScaleWorldTransform:
    case R::RotateWorldTransform: {
        QTransform t;
        if (type == R::MultiplyWorldTransform)
            t = Matrix(r, 0);
        else if (type == R::TranslateWorldTransform)
            t = QTransform::fromTranslate(r.F32(0), r.F32(4));
        else if (type == R::ScaleWorldTransform)
            t = QTransform::fromScale(r.F32(0), r.F32(4));
        else if (std::isfinite(r.F32(0)))
            t.rotate(r.F32(0));
        if (!Finite(t) || r.Short())
            break;
        // GDI+ prepends unless told to append: the new matrix acts first.
        state_.world = (flags & kAppend) ? state_.world * t : t * state_.world;
        break;
    }
    case R::SetPageTransform: {
        const double scale = r.F32(0);
        if (std::isfinite(scale) && scale > 0 && scale < 1e6) {
            pageUnit_ = flags & 0xFF;
            pageScale_ = scale;
        }
        break;
    }
    case R::ResetClip:
        state_.clip.reset();
        ApplyClip();
        break;
    case R::SetClipRect: {
        const QRectF rect = Rect(r, 0, false);
        if (!FiniteRect(rect) || r.Short())
            break;
        QPainterPath area;
        area.addRect(rect.normalized());
        area = Transform().map(area);
        // The combine modes: replace, intersect, union, xor, exclude (complement: not read).
        static const PictureClip::Mode kModes[] = {PictureClip::Mode::Copy, PictureClip::Mode::And,
                                                   PictureClip::Mode::Or, PictureClip::Mode::Xor,
                                                   PictureClip::Mode::Diff};
        const unsigned mode = (flags >> 8) & 0x0F;
        if (mode < 5)
            PictureClip::Combine(state_.clip, area, kModes[mode], picture_, budget_);
        ApplyClip();
        break;
    }
    default:
        return false;
    }
    return true;
}

bool EmfPlusPlayer::PlayDrawing(EmfPlusRecord type, uint16_t flags, const ByteReader& r) {
    using R = EmfPlusRecord;
    const bool compressed = flags & kCompressed;
    switch (type) {
    case R::Clear:
        painter_.save();
        painter_.resetTransform();
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
        painter_.fillRect(QRect(QPoint(0, 0), picture_), Argb(r.U32(0)));
        painter_.restore();
        break;
    case R::FillRects:
    case R::DrawRects: {
        const bool fill = type == R::FillRects;
        const uint32_t count = r.U32(fill ? 4 : 0);
        const qsizetype at = fill ? 8 : 4;
        const qsizetype each = compressed ? 8 : 16;
        if (!r.Has(at, qsizetype(count) * each))
            break;
        QPainterPath path;
        for (uint32_t i = 0; i < count; ++i) {
            const QRectF rect = Rect(r, at + qsizetype(i) * each, compressed);
            if (FiniteRect(rect))
                path.addRect(rect);
        }
        if (fill)
            Fill(path, BrushFor(flags, r.U32(0)));
        else if (const QPen* pen = PenFor(flags & 0xFF))
            Stroke(path, *pen);
        break;
    }
    case R::FillPolygon: {
        if (flags & kRelative)
            break;
        const QPolygonF points = Points(r, 8, r.U32(4), compressed);
        QPainterPath path;
        path.addPolygon(points);
        path.closeSubpath();
        Fill(path, BrushFor(flags, r.U32(0)));
        break;
    }
    case R::DrawLines: {
        const QPen* pen = PenFor(flags & 0xFF);
        if ((flags & kRelative) || !pen)
            break;
        const QPolygonF points = Points(r, 4, r.U32(0), compressed);
        QPainterPath path;
        path.addPolygon(points);
        if (flags & kClosed)
            path.closeSubpath();
        Stroke(path, *pen);
        break;
    }
    case R::FillEllipse: {
        const QRectF rect = Rect(r, 4, compressed);
        if (!FiniteRect(rect) || r.Short())
            break;
        QPainterPath path;
        path.addEllipse(rect);
        Fill(path, BrushFor(flags, r.U32(0)));
        break;
    }
    case R::DrawEllipse: {
        const QRectF rect = Rect(r, 0, compressed);
        const QPen* pen = PenFor(flags & 0xFF);
        if (!FiniteRect(rect) || r.Short() || !pen)
            break;
        QPainterPath path;
        path.addEllipse(rect);
        Stroke(path, *pen);
        break;
    }
    case R::FillPath:
    case R::DrawPath: {
        const uint32_t id = flags & 0xFF;
        if (id >= objects_.size() || objects_[id].kind != Object::Kind::Path)
            break;
        if (type == R::FillPath)
            Fill(objects_[id].path, BrushFor(flags, r.U32(0)));
        else if (const QPen* pen = PenFor(r.U32(0)))
            Stroke(objects_[id].path, *pen);
        break;
    }
    default:
        return false;
    }
    return true;
}

bool EmfPlusPlayer::PlayCurvesAndImages(EmfPlusRecord type, uint16_t flags, const ByteReader& r) {
    using R = EmfPlusRecord;
    const bool compressed = flags & kCompressed;
    switch (type) {
    case R::DrawImage: {
        // The source in pixels; the destination a rectangle.
        const QRectF source(r.F32(8), r.F32(12), r.F32(16), r.F32(20));
        const QRectF dest = Rect(r, 24, compressed);
        if (!FiniteRect(source) || !FiniteRect(dest) || r.Short() || r.U32(4) != 2)
            break;
        DrawImage(flags & 0xFF, source,
                  QPolygonF{dest.topLeft(), dest.topRight(), dest.bottomLeft()});
        break;
    }
    case R::DrawImagePoints: {
        const QRectF source(r.F32(8), r.F32(12), r.F32(16), r.F32(20));
        if ((flags & kRelative) || r.U32(24) != 3 || !FiniteRect(source) || r.U32(4) != 2)
            break;
        DrawImage(flags & 0xFF, source, Points(r, 28, 3, compressed));
        break;
    }
    case R::DrawBeziers: {
        const QPen* pen = PenFor(flags & 0xFF);
        if ((flags & kRelative) || !pen)
            break;
        const QPolygonF points = Points(r, 4, r.U32(0), compressed);
        if (points.size() < 4)
            break;
        QPainterPath path(points[0]);
        for (qsizetype i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        Stroke(path, *pen);
        break;
    }
    case R::DrawCurve: {
        const QPen* pen = PenFor(flags & 0xFF);
        if (!pen)
            break;
        const QPolygonF points = Points(r, 16, r.U32(12), compressed);
        Stroke(CardinalSpline(points, r.F32(0), false, int(std::min<uint32_t>(r.U32(4), 1 << 20)),
                              int(std::min<uint32_t>(r.U32(8), 1 << 20))),
               *pen);
        break;
    }
    case R::DrawClosedCurve: {
        const QPen* pen = PenFor(flags & 0xFF);
        if ((flags & kRelative) || !pen)
            break;
        Stroke(CardinalSpline(Points(r, 8, r.U32(4), compressed), r.F32(0), true), *pen);
        break;
    }
    case R::FillClosedCurve: {
        if (flags & kRelative)
            break;
        QPainterPath path = CardinalSpline(Points(r, 12, r.U32(8), compressed), r.F32(4), true);
        path.setFillRule(flags & kWinding ? Qt::WindingFill : Qt::OddEvenFill);
        Fill(path, BrushFor(flags, r.U32(0)));
        break;
    }
    case R::FillPie:
    case R::DrawPie:
    case R::DrawArc: {
        // Angles in degrees clockwise from the x axis, as the picture shows them.
        const bool fill = type == R::FillPie;
        const qsizetype at = fill ? 4 : 0;
        const double start = r.F32(at), sweep = r.F32(at + 4);
        const QRectF rect = Rect(r, at + 8, compressed);
        if (!FiniteRect(rect) || !std::isfinite(start) || !std::isfinite(sweep) || r.Short())
            break;
        const double turn = std::clamp(sweep, -720.0, 720.0);
        QPainterPath path;
        if (type == R::DrawArc) {
            path.arcMoveTo(rect, -start);
        } else {
            path.moveTo(rect.center());
        }
        path.arcTo(rect, -start, -turn);
        if (type != R::DrawArc)
            path.closeSubpath();
        if (fill)
            Fill(path, BrushFor(flags, r.U32(0)));
        else if (const QPen* pen = PenFor(flags & 0xFF))
            Stroke(path, *pen);
        break;
    }
    default:
        return false;
    }
    return true;
}
