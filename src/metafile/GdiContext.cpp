#include "metafile/GdiContext.h"

#include "metafile/DrawingCost.h"
#include "metafile/RasterOperation.h"
#include "metafile/RenderBudget.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>
#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kMaxSavedStates = 1024;
constexpr int kTextUpdatesPosition = 1, kTextRight = 2, kTextCentre = 6, kTextBottom = 8,
              kTextBaseline = 24;

bool Finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

double Ratio(double num, double den) {
    return den != 0 && std::isfinite(num / den) ? num / den : 1.0;
}

// The angle GDI gives a radial from the centre of an ellipse's box, in degrees
// counter-clockwise as the picture shows it (logical y grows downwards).
double RadialAngle(const QRectF& box, QPointF p) {
    const QPointF c = box.center();
    const double sx = box.width() != 0 ? 1 / box.width() : 1;
    const double sy = box.height() != 0 ? 1 / box.height() : 1;
    return std::atan2(-(p.y() - c.y()) * sy, (p.x() - c.x()) * sx) * 180 / M_PI;
}

} // namespace

GdiContext::GdiContext(QPainter& painter, QSize picture, const MetafileLimits& limits,
                       MetafileTextDecoder decoder, Mapping mapping, RenderBudget& budget)
    : painter_(painter), picture_(picture), limits_(limits), decoder_(std::move(decoder)),
      mapping_(mapping), budget_(budget) {
    if (mapping_ == Mapping::ReferenceDevice)
        state_.mapMode = 1;
    state_.font.height = -12;
}

void GdiContext::SetDeviceToPicture(const QTransform& t, QSizeF pixelsPerMillimetre) {
    if (Finite(t))
        deviceToPicture_ = t;
    if (pixelsPerMillimetre.width() > 0 && pixelsPerMillimetre.height() > 0 &&
        std::isfinite(pixelsPerMillimetre.width()) && std::isfinite(pixelsPerMillimetre.height()))
        pixelsPerMillimetre_ = pixelsPerMillimetre;
}

void GdiContext::SetMapMode(int mode) {
    if (mode < 1 || mode > 8)
        return;
    state_.mapMode = mode;
}

void GdiContext::SetWindowOrg(QPointF p) {
    state_.windowOrg = p;
}

void GdiContext::SetWindowExt(QSizeF s) {
    if (s.width() == 0 || s.height() == 0)
        return;
    state_.windowExt = s;
    state_.windowExtSet = true;
}

void GdiContext::SetViewportOrg(QPointF p) {
    state_.viewportOrg = p;
}

void GdiContext::SetViewportExt(QSizeF s) {
    if (s.width() == 0 || s.height() == 0)
        return;
    state_.viewportExt = s;
}

void GdiContext::OffsetWindowOrg(QPointF d) {
    state_.windowOrg += d;
}

void GdiContext::OffsetViewportOrg(QPointF d) {
    state_.viewportOrg += d;
}

void GdiContext::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) {
    SetWindowExt(QSizeF(state_.windowExt.width() * Ratio(xNum, xDenom),
                        state_.windowExt.height() * Ratio(yNum, yDenom)));
}

void GdiContext::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) {
    SetViewportExt(QSizeF(state_.viewportExt.width() * Ratio(xNum, xDenom),
                          state_.viewportExt.height() * Ratio(yNum, yDenom)));
}

void GdiContext::SetWorldTransform(const QTransform& t) {
    if (Finite(t))
        state_.world = t;
}

void GdiContext::ModifyWorldTransform(const QTransform& t, int mode) {
    if (!Finite(t))
        return;
    switch (mode) {
    case 1: // MWT_IDENTITY
        state_.world = QTransform();
        break;
    case 2: // MWT_LEFTMULTIPLY
        state_.world = t * state_.world;
        break;
    case 3: // MWT_RIGHTMULTIPLY
        state_.world = state_.world * t;
        break;
    case 4: // MWT_SET
        state_.world = t;
        break;
    default:
        break;
    }
}

QTransform GdiContext::Transform() const {
    const State& s = state_;
    const QTransform toOrigin = QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y());
    if (mapping_ == Mapping::WindowFillsPicture) {
        if (!s.windowExtSet)
            return toOrigin;
        return toOrigin * QTransform::fromScale(Ratio(picture_.width(), s.windowExt.width()),
                                                Ratio(picture_.height(), s.windowExt.height()));
    }
    double sx = 1, sy = 1;
    auto metric = [&](double millimetresPerUnit) {
        sx = pixelsPerMillimetre_.width() * millimetresPerUnit;
        sy = -pixelsPerMillimetre_.height() * millimetresPerUnit;
    };
    switch (s.mapMode) {
    case 2:
        metric(0.1);
        break; // MM_LOMETRIC
    case 3:
        metric(0.01);
        break; // MM_HIMETRIC
    case 4:
        metric(0.254);
        break; // MM_LOENGLISH
    case 5:
        metric(0.0254);
        break; // MM_HIENGLISH
    case 6:
        metric(25.4 / 1440);
        break; // MM_TWIPS
    case 7:    // MM_ISOTROPIC
    case 8:    // MM_ANISOTROPIC
        sx = Ratio(s.viewportExt.width(), s.windowExt.width());
        sy = Ratio(s.viewportExt.height(), s.windowExt.height());
        if (s.mapMode == 7) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default:
        break;
    }
    const QTransform page = toOrigin * QTransform::fromScale(sx, sy) *
                            QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
    return s.world * page * deviceToPicture_;
}

double GdiContext::PictureScale() const {
    const double det = std::abs(Transform().determinant());
    return std::isfinite(det) && det > 0 ? std::sqrt(det) : 0;
}

void GdiContext::SaveDC() {
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(state_);
}

void GdiContext::RestoreDC(int which) {
    if (saved_.empty())
        return;
    // Negative: that many states back from the last saved; positive: the n-th saved state.
    size_t keep;
    if (which < 0)
        keep =
            size_t(-int64_t(which)) > saved_.size() ? 0 : saved_.size() - size_t(-int64_t(which));
    else if (which > 0 && size_t(which) <= saved_.size())
        keep = size_t(which) - 1;
    else
        return;
    state_ = saved_[keep];
    saved_.resize(keep);
    ApplyClip();
}

void GdiContext::ReserveObjects(int count) {
    objects_.resize(size_t(std::clamp(count, 0, limits_.maxObjects)));
}

void GdiContext::CreateObject(GdiObject object) {
    for (GdiObject& slot : objects_) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
    if (objects_.size() < size_t(limits_.maxObjects))
        objects_.push_back(std::move(object));
}

void GdiContext::SetObject(uint32_t index, GdiObject object) {
    if (index >= uint32_t(limits_.maxObjects))
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

void GdiContext::SelectObject(uint32_t index) {
    if (index & 0x80000000u) {
        SelectStockObject(index & 0x7FFFFFFFu);
        return;
    }
    if (index >= objects_.size())
        return;
    const GdiObject& o = objects_[index];
    if (const auto* pen = std::get_if<GdiPen>(&o))
        state_.pen = *pen;
    else if (const auto* brush = std::get_if<GdiBrush>(&o))
        state_.brush = *brush;
    else if (const auto* font = std::get_if<GdiFont>(&o))
        state_.font = *font;
}

void GdiContext::SelectStockObject(uint32_t stock) {
    auto brush = [&](int style, QColor c) {
        state_.brush = GdiBrush{};
        state_.brush.style = style;
        state_.brush.color = c;
    };
    auto pen = [&](int style, QColor c) {
        state_.pen = GdiPen{};
        state_.pen.style = style;
        state_.pen.color = c;
    };
    switch (stock) {
    case 0:
        brush(GdiBrush::Solid, Qt::white);
        break;
    case 1:
        brush(GdiBrush::Solid, QColor(192, 192, 192));
        break;
    case 2:
        brush(GdiBrush::Solid, QColor(128, 128, 128));
        break;
    case 3:
        brush(GdiBrush::Solid, QColor(64, 64, 64));
        break;
    case 4:
        brush(GdiBrush::Solid, Qt::black);
        break;
    case 5:
        brush(GdiBrush::Null, Qt::white);
        break;
    case 6:
        pen(GdiPen::Solid, Qt::white);
        break;
    case 7:
        pen(GdiPen::Solid, Qt::black);
        break;
    case 8:
        pen(GdiPen::Null, Qt::black);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        state_.font = GdiFont{};
        state_.font.height = -12;
        break;
    default:
        break;
    }
}

void GdiContext::DeleteObject(uint32_t index) {
    if (index < objects_.size())
        objects_[index] = std::monostate{};
}

QPen GdiContext::PenOf() const {
    const GdiPen& p = state_.pen;
    const int style = p.style & 0xF;
    if (style == GdiPen::Null)
        return Qt::NoPen;
    QPen pen(p.color);
    double width = p.width;
    const double scale = PictureScale();
    // No stroke wider than a few times the picture: beyond that it only costs time.
    const double widest = 4.0 * (picture_.width() + picture_.height()) + 16;
    if (scale > 0 && width * scale > widest)
        width = widest / scale;
    pen.setWidthF(width > 0 ? width : 0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (style >= GdiPen::Dash && style <= GdiPen::DashDotDot) {
        // GDI's patterns: a pen of a pixel or less dashes in device pixels (a dot is three
        // pixels on, three off), a wider one in its own widths. Qt's own patterns in widths
        // of a thinner pen leave dots too short to see.
        const bool thin = !(width * scale > 1);
        static const QList<qreal> kPixels[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
        static const QList<qreal> kWidths[] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
        if (thin)
            pen.setWidthF(0);
        pen.setDashPattern((thin ? kPixels : kWidths)[style - GdiPen::Dash]);
        pen.setCapStyle(Qt::FlatCap);
    }
    if ((p.style & 0xF00) == 0x100)
        pen.setCapStyle(Qt::SquareCap);
    else if ((p.style & 0xF00) == 0x200)
        pen.setCapStyle(Qt::FlatCap);
    if ((p.style & 0xF000) == 0x1000)
        pen.setJoinStyle(Qt::BevelJoin);
    else if ((p.style & 0xF000) == 0x2000) {
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(std::clamp(state_.miterLimit, 1.0, 100.0));
    }
    return pen;
}

QBrush GdiContext::BrushOf(const GdiBrush& b) const {
    switch (b.style) {
    case GdiBrush::Null:
        return Qt::NoBrush;
    case GdiBrush::Hatched: {
        static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                  Qt::FDiagPattern, Qt::BDiagPattern,
                                                  Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(b.color, b.hatch >= 0 && b.hatch < 6 ? kHatches[b.hatch] : Qt::SolidPattern);
    }
    case GdiBrush::Pattern: {
        if (b.pattern.isNull())
            return QBrush(b.color);
        QBrush brush(b.pattern);
        // A pattern repeats in device pixels, whatever the mapping.
        brush.setTransform(Transform().inverted());
        return brush;
    }
    default:
        return QBrush(b.color);
    }
}

bool GdiContext::Afford(double cost) {
    return cost <= DrawingCost::kMaxShapeCost && budget_.Charge(cost);
}

void GdiContext::Fill(const QPainterPath& shape, const GdiBrush& brush) {
    if (brush.style == GdiBrush::Null)
        return;
    const bool underlay = brush.style == GdiBrush::Hatched && state_.bkOpaque;
    const double cost = DrawingCost::ShapeFillCost(shape, painter_.transform(), picture_);
    if (!Afford(underlay ? 2 * cost : cost))
        return;
    const QPainterPath near = DrawingCost::NearPicture(shape, painter_.transform(), picture_);
    if (underlay)
        painter_.fillPath(near, state_.bkColor);
    painter_.fillPath(near, BrushOf(brush));
}

void GdiContext::AddToPath(const QPainterPath& shape) {
    state_.path.addPath(shape);
}

void GdiContext::Draw(const QPainterPath& shape, bool fill) {
    if (state_.inPath) {
        AddToPath(shape);
        return;
    }
    painter_.setTransform(Transform());
    if (fill)
        Fill(shape, state_.brush);
    Stroke(shape);
}

void GdiContext::Stroke(const QPainterPath& shape) {
    const QPen pen = PenOf();
    if (pen.style() == Qt::NoPen)
        return;
    // Qt walks a line of at most a pixel as a hairline and fills a wider one as its outline.
    const double width = pen.isCosmetic() ? pen.widthF() : pen.widthF() * PictureScale();
    const auto kind = width <= 1 ? DrawingCost::Pen::Thin : DrawingCost::Pen::Wide;
    if (!Afford(DrawingCost::StrokeCost(DrawingCost::Measure(shape, painter_.transform(), picture_),
                                        kind)))
        return;
    // GDI draws a thin dashed line pixel by pixel: antialiased across two rows, its dots
    // would be half as dark.
    const bool crisp = pen.isCosmetic() && pen.style() == Qt::CustomDashLine;
    if (crisp)
        painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.strokePath(shape, pen);
    if (crisp)
        painter_.setRenderHint(QPainter::Antialiasing, true);
}

void GdiContext::MoveTo(QPointF p) {
    state_.position = p;
    if (state_.inPath)
        state_.path.moveTo(p);
}

void GdiContext::LineTo(QPointF p) {
    if (state_.inPath) {
        if (state_.path.elementCount() == 0)
            state_.path.moveTo(state_.position);
        state_.path.lineTo(p);
    } else {
        QPainterPath line(state_.position);
        line.lineTo(p);
        Draw(line, false);
    }
    state_.position = p;
}

void GdiContext::Polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    Draw(path, false);
}

void GdiContext::PolylineTo(const QPolygonF& points) {
    for (const QPointF& p : points)
        LineTo(p);
}

void GdiContext::PolyBezier(const QPolygonF& points) {
    if (points.size() < 4)
        return;
    QPainterPath path(points[0]);
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    Draw(path, false);
}

void GdiContext::PolyBezierTo(const QPolygonF& points) {
    QPainterPath path(state_.position);
    qsizetype i = 0;
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (i > 0)
        state_.position = points[i - 1];
    if (state_.inPath) {
        if (state_.path.elementCount() == 0)
            state_.path.moveTo(path.elementAt(0));
        state_.path.connectPath(path);
    } else {
        Draw(path, false);
    }
}

void GdiContext::PolyDraw(const QPolygonF& points, const std::vector<uint8_t>& types) {
    QPainterPath path(state_.position);
    for (qsizetype i = 0; i < points.size() && size_t(i) < types.size(); ++i) {
        const uint8_t t = types[size_t(i)] & ~1u; // PT_CLOSEFIGURE is bit 0
        if (t == 6) {                             // PT_MOVETO
            path.moveTo(points[i]);
        } else if (t == 4 && i + 2 < points.size()) { // PT_BEZIERTO
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            path.lineTo(points[i]);
        }
        if (size_t(i) < types.size() && types[size_t(i)] & 1)
            path.closeSubpath();
    }
    if (!points.isEmpty())
        state_.position = points.back();
    Draw(path, false);
}

void GdiContext::Polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    Draw(path, true);
}

void GdiContext::PolyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& p : polygons) {
        path.addPolygon(p);
        path.closeSubpath();
    }
    path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    Draw(path, true);
}

void GdiContext::Rectangle(const QRectF& r) {
    QPainterPath path;
    path.addRect(r.normalized());
    Draw(path, true);
}

void GdiContext::RoundRect(const QRectF& r, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    Draw(path, true);
}

void GdiContext::Ellipse(const QRectF& r) {
    QPainterPath path;
    path.addEllipse(r.normalized());
    Draw(path, true);
}

void GdiContext::ArcTo(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    const QRectF r = box.normalized();
    const double a0 = RadialAngle(r, start);
    double sweep = RadialAngle(r, end) - a0;
    if (state_.clockwise) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath path;
    if (kind == ArcKind::Pie)
        path.moveTo(r.center());
    else
        path.arcMoveTo(r, a0);
    path.arcTo(r, a0, sweep);
    if (kind != ArcKind::Arc)
        path.closeSubpath();
    Draw(path, kind != ArcKind::Arc);
}

void GdiContext::AngleArc(QPointF centre, double radius, double start, double sweep) {
    if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep))
        return;
    sweep = std::clamp(sweep, -720.0, 720.0);
    const QRectF r(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(state_.position);
    path.arcTo(r, start, sweep);
    state_.position = path.currentPosition();
    Draw(path, false);
}

void GdiContext::FillRect(const QRectF& r, QColor color) {
    painter_.setTransform(Transform());
    painter_.fillRect(r.normalized(), color);
}

void GdiContext::FillWithBrush(const QRectF& r, const GdiBrush& brush) {
    painter_.setTransform(Transform());
    QPainterPath path;
    path.addRect(r.normalized());
    Fill(path, brush);
}

void GdiContext::Region(const std::vector<QRectF>& rects, RegionUse use,
                        std::optional<uint32_t> brushObject, QSizeF frame) {
    if (use == RegionUse::Invert) {
        for (const QRectF& r : rects)
            PatBlt(r, 0x00550009); // DSTINVERT
        return;
    }
    // A region of very many rectangles is taken as its box: uniting them costs in proportion
    // to their number squared.
    constexpr size_t kMaxRegionRects = 4096;
    if (rects.size() > kMaxRegionRects) {
        QRectF box;
        for (const QRectF& r : rects)
            box |= r.normalized();
        Region({box}, use, brushObject, frame);
        return;
    }
    GdiBrush brush = state_.brush;
    if (brushObject) {
        const GdiBrush selected = state_.brush;
        SelectObject(*brushObject);
        brush = state_.brush;
        state_.brush = selected;
    }
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const QRectF& r : rects)
        area.addRect(r.normalized());
    area = area.simplified();
    painter_.setTransform(Transform());
    if (use == RegionUse::Fill) {
        Fill(area, brush);
        return;
    }
    // The frame lies inside the region's edges, `frame` wide and high.
    QPainterPath inner;
    for (const QRectF& r : rects)
        inner.addRect(r.normalized().adjusted(std::abs(frame.width()), std::abs(frame.height()),
                                              -std::abs(frame.width()), -std::abs(frame.height())));
    inner.setFillRule(Qt::WindingFill);
    Fill(area.subtracted(inner.simplified()), brush);
}

QString GdiContext::DecodeText(QByteArrayView bytes) const {
    if (decoder_)
        return decoder_(bytes, state_.font.charset);
    return QString::fromLatin1(bytes);
}

void GdiContext::Text(QPointF reference, const QString& text, const std::vector<double>& dx,
                      int flags, const QRectF& rect) {
    const QTransform t = Transform();
    const bool updates = state_.textAlign & kTextUpdatesPosition;
    const QPointF origin = t.map(updates ? state_.position : reference);
    const double scaleY = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(0, 1))).length();
    const double scaleX = QLineF(t.map(QPointF(0, 0)), t.map(QPointF(1, 0))).length();
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(origin.x()) ||
        !std::isfinite(origin.y()))
        return;

    if (flags & (Opaque | Clipped))
        painter_.setTransform(t);
    if ((flags & Opaque) && !rect.isEmpty())
        painter_.fillRect(rect.normalized(), state_.bkColor);
    // Fonts need a GUI application; without one (a tool reading documents) text is left out.
    if (text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;

    const GdiFont& f = state_.font;
    double height = std::abs(double(f.height ? f.height : 12)) * scaleY;
    if (f.height > 0)
        height *= 0.8; // a cell height: without the internal leading
    const double tallest = 4.0 * picture_.height() + 16;
    const int pixels = int(std::clamp(height, 1.0, tallest));
    QFont font(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(std::clamp(f.weight ? f.weight : 400, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    const QFontMetricsF metrics(font);
    // Each glyph higher than Qt caches is filled as its outline, in the same rows as the
    // others: a long text at a huge height costs as much as a polygon of thousands of edges.
    if (!Afford(DrawingCost::TextCost(text.size(), height, picture_)))
        return;

    // Advances along the baseline, in picture pixels: the record's own where it gives them,
    // so that a substitute font keeps the author's layout.
    const double ratio = pixels / std::max(height, 1.0);
    std::vector<double> advances;
    double width = 0;
    if (dx.size() >= size_t(text.size())) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            advances.push_back(dx[size_t(i)] * scaleX * ratio);
            width += advances.back();
        }
    } else {
        width = metrics.horizontalAdvance(text);
    }
    if (!std::isfinite(width))
        return;

    double x = 0, y = 0;
    const int horizontal = state_.textAlign & 6;
    if (horizontal == kTextCentre)
        x = -width / 2;
    else if (horizontal == kTextRight)
        x = -width;
    if ((state_.textAlign & kTextBaseline) == kTextBaseline)
        y = 0;
    else if (state_.textAlign & kTextBottom)
        y = -metrics.descent();
    else
        y = metrics.ascent();

    painter_.save();
    if (flags & Clipped) {
        painter_.setTransform(t);
        painter_.setClipRect(rect.normalized(), Qt::IntersectClip);
    }
    QTransform place = QTransform::fromTranslate(origin.x(), origin.y());
    place.rotate(-f.escapement / 10.0);
    if (height > tallest)
        place.scale(height / tallest, height / tallest);
    painter_.setTransform(place);
    painter_.setFont(font);
    if (state_.bkOpaque && !(flags & Opaque))
        painter_.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), state_.bkColor);
    painter_.setPen(state_.textColor);
    if (advances.empty()) {
        painter_.drawText(QPointF(x, y), text);
    } else {
        double at = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            painter_.drawText(QPointF(at, y), text.mid(i, pair ? 2 : 1));
            at += advances[size_t(i)];
            if (pair)
                at += advances[size_t(++i)];
        }
    }
    painter_.restore();
    if (updates && scaleX > 0) {
        const QTransform back = t.inverted();
        // Along the baseline, which the escapement turns.
        state_.position = back.map(place.map(QPointF(width, 0)));
    }
}

void GdiContext::DrawBitmap(const QRectF& destination, const QImage& image, QRectF source,
                            const Blit& blit) {
    if (image.isNull())
        return;
    source = source.intersected(QRectF(image.rect()));
    if (source.isEmpty())
        source = image.rect();
    // A negative extent mirrors the bitmap: the scale does.
    QTransform toLogical = QTransform::fromTranslate(-source.x(), -source.y());
    toLogical *= QTransform::fromScale(destination.width() / source.width(),
                                       destination.height() / source.height());
    toLogical *= QTransform::fromTranslate(destination.x(), destination.y());
    Transfer(toLogical, image, source, blit);
}

void GdiContext::DrawBitmap(const QPolygonF& corners, const QImage& image, QRectF source,
                            const Blit& blit) {
    if (image.isNull() || corners.size() < 3)
        return;
    source = source.intersected(QRectF(image.rect()));
    if (source.isEmpty())
        return;
    const QPointF a = corners[0], across = corners[1] - a, down = corners[2] - a;
    const QTransform toLogical =
        QTransform::fromTranslate(-source.x(), -source.y()) *
        QTransform(across.x() / source.width(), across.y() / source.width(),
                   down.x() / source.height(), down.y() / source.height(), a.x(), a.y());
    Transfer(toLogical, image, source, blit);
}

void GdiContext::Transfer(const QTransform& sourceToLogical, const QImage& image, QRectF source,
                          const Blit& blit) {
    const QTransform toPicture = sourceToLogical * Transform();
    if (!Finite(toPicture))
        return;
    const QRect area =
        toPicture.mapRect(source).toAlignedRect().intersected(QRect(QPoint(0, 0), picture_));
    if (area.isEmpty())
        return;
    const uint8_t code = (blit.rop >> 16) & 0xFF, masked = (blit.maskedRop >> 16) & 0xFF;
    const bool copy = code == 0xCC && (blit.mask.isNull() || masked == 0xCC);
    // Scaling a bitmap costs about a hundredth of a microsecond for each pixel it covers; a
    // raster operation as much again for each of its layers. A bitmap is bounded by the
    // pixel limits rather than by one shape's cost: it is only charged.
    const double pixels = double(area.width()) * area.height();
    if (!budget_.Charge((copy ? 0.01 : 0.04) * pixels + 0.002 * source.width() * source.height()))
        return;
    QImage shown = image;
    if (blit.transparent) {
        shown = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = *blit.transparent & 0xFFFFFF;
        for (int y = 0; y < shown.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
        }
    }
    if (copy) {
        painter_.save();
        painter_.setTransform(toPicture);
        painter_.setOpacity(std::clamp(blit.opacity, 0.0, 1.0));
        // A colour left out stays out: no smoothing mixes it into its neighbours.
        if (blit.transparent)
            painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_.drawImage(source, shown, source);
        painter_.restore();
        return;
    }
    if (painter_.device()->devType() != QInternal::Image)
        return;
    QImage& picture = *static_cast<QImage*>(painter_.device());
    const QImage placed = Layer(area, toPicture, shown, source, Clipping::Clip);
    QImage mask;
    if (!blit.mask.isNull()) {
        const QPointF shift = source.topLeft() - blit.maskAt;
        mask = Layer(area, QTransform::fromTranslate(shift.x(), shift.y()) * toPicture,
                     blit.mask.convertToFormat(QImage::Format_RGB32),
                     QRectF(blit.maskAt, source.size()), Clipping::None);
    }
    RasterOperation::Blend(picture, placed, area.topLeft(), code, state_.brush.color.rgb(),
                           mask.isNull() ? nullptr : &mask, masked);
}

QImage GdiContext::Layer(const QRect& area, const QTransform& toPicture, const QImage& image,
                         const QRectF& source, Clipping clipping) const {
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    if (clipping == Clipping::Clip && state_.clip)
        p.setClipPath(DrawingCost::NearPicture(*state_.clip, QTransform(), picture_)
                          .translated(-QPointF(area.topLeft())));
    p.setTransform(toPicture * QTransform::fromTranslate(-area.x(), -area.y()));
    p.drawImage(source, image, source);
    return layer;
}

void GdiContext::PatBlt(const QRectF& r, uint32_t rop) {
    switch (rop) {
    case 0x00000042: // BLACKNESS
        FillRect(r, Qt::black);
        return;
    case 0x00FF0062: // WHITENESS
        FillRect(r, Qt::white);
        return;
    case 0x00F00021: // PATCOPY
        FillWithBrush(r, state_.brush);
        return;
    case 0x00AA0029: // the destination as it is
        return;
    default:
        break;
    }
    // Any other operation of the pattern and the destination (PATINVERT, DSTINVERT, ...),
    // over the rectangle as a source that covers it.
    QImage cover(1, 1, QImage::Format_RGB32);
    cover.fill(Qt::black);
    Blit blit;
    blit.rop = rop;
    DrawBitmap(r, cover, QRectF(0, 0, 1, 1), blit);
}

void GdiContext::BeginPath() {
    state_.inPath = true;
    state_.path = QPainterPath();
}

void GdiContext::AbortPath() {
    state_.inPath = false;
    state_.path = QPainterPath();
}

void GdiContext::CloseFigure() {
    if (state_.inPath)
        state_.path.closeSubpath();
}

void GdiContext::UsePath(PathUse use) {
    QPainterPath path = state_.path;
    state_.path = QPainterPath();
    state_.inPath = false;
    path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    painter_.setTransform(Transform());
    if (use != PathUse::Stroke)
        Fill(path, state_.brush);
    if (use != PathUse::Fill)
        Stroke(path);
}

void GdiContext::WidenPath() {
    QPainterPathStroker stroker(PenOf());
    state_.path = stroker.createStroke(state_.path);
}

void GdiContext::Combine(const QPainterPath& area, ClipMode mode) {
    PictureClip::Combine(state_.clip, area, mode, picture_, budget_);
    ApplyClip();
}

void GdiContext::SelectClipPath(ClipMode mode) {
    QPainterPath path = Transform().map(state_.path);
    state_.path = QPainterPath();
    state_.inPath = false;
    Combine(path, mode);
}

void GdiContext::IntersectClipRect(const QRectF& r) {
    QPainterPath path;
    path.addRect(r.normalized());
    Combine(Transform().map(path), ClipMode::And);
}

void GdiContext::ExcludeClipRect(const QRectF& r) {
    QPainterPath path;
    path.addRect(r.normalized());
    Combine(Transform().map(path), ClipMode::Diff);
}

void GdiContext::OffsetClip(QPointF d) {
    if (!state_.clip)
        return;
    const QTransform t = Transform();
    const QPointF moved = t.map(d) - t.map(QPointF(0, 0));
    state_.clip = state_.clip->translated(moved);
    ApplyClip();
}

void GdiContext::SelectClipRegion(const std::vector<QRectF>& deviceRects, ClipMode mode) {
    QPainterPath area;
    for (const QRectF& r : deviceRects)
        area.addRect(r.normalized());
    Combine(deviceToPicture_.map(area), mode);
}

void GdiContext::ResetClip() {
    state_.clip.reset();
    ApplyClip();
}

void GdiContext::ApplyClip() {
    PictureClip::Apply(painter_, state_.clip, picture_, budget_);
}
