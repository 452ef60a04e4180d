#include "metafile/EmfPlayer.h"

#include "metafile/ByteReader.h"
#include "metafile/DibDecoder.h"
#include "metafile/EmfPlusPlayer.h"
#include "metafile/EmfRecord.h"
#include "metafile/GdiContext.h"
#include "metafile/RenderBudget.h"

#include <QPolygonF>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kSignature = 0x464D4520; // " EMF"

QColor ColorRef(uint32_t c) {
    return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
}

QPointF PointL(const ByteReader& r, qsizetype at) {
    return QPointF(r.I32(at), r.I32(at + 4));
}

QRectF RectL(const ByteReader& r, qsizetype at) {
    return QRectF(PointL(r, at), PointL(r, at + 8));
}

QTransform XForm(const ByteReader& r, qsizetype at) {
    return QTransform(r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16),
                      r.F32(at + 20));
}

// `count` points at `at`, 16 or 32 bits a coordinate; fewer when the record is short.
QPolygonF Points(const ByteReader& r, qsizetype at, uint32_t count, bool small) {
    const qsizetype each = small ? 4 : 8;
    const qsizetype room = r.Size() > at ? (r.Size() - at) / each : 0;
    const qsizetype n = std::min<qsizetype>(qsizetype(count), room);
    QPolygonF points;
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype p = at + i * each;
        points.append(small ? QPointF(r.I16(p), r.I16(p + 2)) : PointL(r, p));
    }
    return points;
}

std::vector<QPolygonF> PolyPoints(const ByteReader& r, bool small) {
    const uint32_t polygons = r.U32(24);
    const qsizetype countsAt = 32;
    if (!r.Has(countsAt, qsizetype(polygons) * 4))
        return {};
    std::vector<QPolygonF> out;
    qsizetype at = countsAt + qsizetype(polygons) * 4;
    const qsizetype each = small ? 4 : 8;
    for (uint32_t i = 0; i < polygons && at < r.Size(); ++i) {
        const uint32_t n = r.U32(countsAt + qsizetype(i) * 4);
        out.push_back(Points(r, at, n, small));
        at += qsizetype(std::min<uint32_t>(n, uint32_t(r.Size()))) * each;
    }
    return out;
}

// The rectangles of a RegionData object at `at`: its header, then its rectangles.
std::vector<QRectF> RegionRects(const ByteReader& r, qsizetype at) {
    const uint32_t count = r.U32(at + 8);
    std::vector<QRectF> rects;
    for (uint32_t i = 0; i < count && r.Has(at + 32 + qsizetype(i) * 16, 16); ++i)
        rects.push_back(RectL(r, at + 32 + qsizetype(i) * 16));
    return rects;
}

// The bitmap a blit record points at; null when it has none or it cannot be read.
QImage Bitmap(const ByteReader& r, qsizetype offInfo, qsizetype offBits, RenderBudget& budget,
              DibDecoder::Alpha alpha = DibDecoder::Alpha::Ignored) {
    const uint32_t infoAt = r.U32(offInfo), infoSize = r.U32(offInfo + 4);
    const uint32_t bitsAt = r.U32(offBits), bitsSize = r.U32(offBits + 4);
    if (infoSize == 0 || !r.Has(infoAt, infoSize) || !r.Has(bitsAt, bitsSize))
        return {};
    QImage image = budget.Decoder().Decode(r.Span(infoAt, infoSize), r.Span(bitsAt, bitsSize),
                                           DibDecoder::Layout::Separate, alpha);
    budget.Took(image);
    return image;
}

GdiBrush LogBrush(uint32_t style, uint32_t color, uint32_t hatch) {
    GdiBrush b;
    b.color = ColorRef(color);
    b.hatch = int(hatch);
    b.style = style == 1 ? GdiBrush::Null : style == 2 ? GdiBrush::Hatched : GdiBrush::Solid;
    return b;
}

// The records that only set state; everything else draws or acts on what is drawn.
bool Draws(EmfRecord type) {
    using R = EmfRecord;
    switch (type) {
    case R::SetWindowExtEx:
    case R::SetWindowOrgEx:
    case R::SetViewportExtEx:
    case R::SetViewportOrgEx:
    case R::SetBrushOrgEx:
    case R::SetMapperFlags:
    case R::SetMapMode:
    case R::SetBkMode:
    case R::SetPolyFillMode:
    case R::SetRop2:
    case R::SetStretchBltMode:
    case R::SetTextAlign:
    case R::SetTextColor:
    case R::SetBkColor:
    case R::MoveToEx:
    case R::ScaleViewportExtEx:
    case R::ScaleWindowExtEx:
    case R::SaveDC:
    case R::RestoreDC:
    case R::SetWorldTransform:
    case R::ModifyWorldTransform:
    case R::SelectObject:
    case R::CreatePen:
    case R::CreateBrushIndirect:
    case R::DeleteObject:
    case R::SelectPalette:
    case R::CreatePalette:
    case R::SetArcDirection:
    case R::SetMiterLimit:
    case R::ExtCreateFontIndirectW:
    case R::CreateMonoBrush:
    case R::CreateDIBPatternBrushPt:
    case R::ExtCreatePen:
        return false;
    default:
        return true;
    }
}

} // namespace

EmfPlayer::EmfPlayer(QByteArrayView bytes, const MetafileLimits& limits)
    : bytes_(bytes), limits_(limits) {
    const ByteReader r(bytes);
    if (EmfRecord(r.U32(0)) != EmfRecord::Header || r.U32(40) != kSignature || r.U32(4) < 88 ||
        r.Short())
        return;
    bounds_ = RectL(r, 8);
    frame_ = RectL(r, 24);
    const double devX = r.I32(72), devY = r.I32(76), mmX = r.I32(80), mmY = r.I32(84);
    pixelsPerMm_ = devX > 0 && devY > 0 && mmX > 0 && mmY > 0 ? QSizeF(devX / mmX, devY / mmY)
                                                              : QSizeF(96 / 25.4, 96 / 25.4);
    handles_ = r.U16(56);
    valid_ = true;
}

QTransform EmfPlayer::DeviceToPicture(QSize size) const {
    // The frame (hundredths of a millimetre) in device pixels; the bounds when it is empty.
    QRectF area(
        frame_.left() / 100 * pixelsPerMm_.width(), frame_.top() / 100 * pixelsPerMm_.height(),
        frame_.width() / 100 * pixelsPerMm_.width(), frame_.height() / 100 * pixelsPerMm_.height());
    if (!(area.width() > 0 && area.height() > 0))
        area = QRectF(bounds_.topLeft(), bounds_.size() + QSizeF(1, 1));
    if (!(area.width() > 0 && area.height() > 0))
        return QTransform();
    return QTransform::fromTranslate(-area.left(), -area.top()) *
           QTransform::fromScale(size.width() / area.width(), size.height() / area.height());
}

EmfPlayer::EmfPlusUse EmfPlayer::ChooseEmfPlus() const {
    const ByteReader r(bytes_);
    qsizetype at = 0;
    bool plus = false, dual = false, known = true;
    for (int n = 0; r.Has(at, 8) && n < limits_.maxRecords; ++n) {
        const auto type = EmfRecord(r.U32(at));
        const uint32_t size = r.U32(at + 4);
        if (size < 8 || size % 4 || size > r.Size() - at || type == EmfRecord::Eof)
            break;
        if (type == EmfRecord::Comment) {
            const QByteArrayView data =
                r.Span(at + 12, std::min<qsizetype>(r.U32(at + 8), size - 12));
            if (EmfPlusPlayer::IsEmfPlus(data)) {
                if (!plus) {
                    plus = true;
                    dual = EmfPlusPlayer::IsDualHeader(data);
                }
                known = known && EmfPlusPlayer::UsesOnlyKnownRecords(data);
            }
        }
        at += size;
    }
    // A dual picture holds its drawing twice: where the EMF+ part holds records not played
    // here, its EMF records show it whole.
    if (!plus || (dual && !known))
        return EmfPlusUse::None;
    return EmfPlusUse::Play;
}

bool EmfPlayer::Play(GdiContext& gdi, QSize size, RenderBudget& budget) const {
    if (!valid_)
        return true;
    gdi.ReserveObjects(handles_);
    gdi.SetDeviceToPicture(DeviceToPicture(size), pixelsPerMm_);
    const bool usePlus = ChooseEmfPlus() == EmfPlusUse::Play;
    EmfPlusPlayer plus(gdi.Painter(), size, DeviceToPicture(size), budget);

    const ByteReader r(bytes_);
    qsizetype at = 0;
    while (r.Has(at, 8)) {
        if (!budget.Step())
            return false;
        const auto type = EmfRecord(r.U32(at));
        const uint32_t size32 = r.U32(at + 4);
        if (size32 < 8 || size32 % 4 || size32 > r.Size() - at || type == EmfRecord::Eof)
            break;
        const QByteArrayView record = r.Span(at, size32);
        at += size32;
        if (type == EmfRecord::Comment) {
            const ByteReader c(record);
            const QByteArrayView data = c.Span(12, std::min<qsizetype>(c.U32(8), c.Size() - 12));
            if (usePlus && EmfPlusPlayer::IsEmfPlus(data) && !plus.Play(data))
                return false;
            continue;
        }
        // With EMF+ played, the EMF records draw only where EMF+ hands over (GetDC); the
        // records that set state still apply, for that moment.
        if (usePlus && !plus.GdiDraws() && Draws(type))
            continue;
        PlayRecord(gdi, type, record);
    }
    return true;
}

void EmfPlayer::PlayRecord(GdiContext& gdi, EmfRecord type, QByteArrayView record) const {
    const ByteReader r(record);
    if (!PlayState(gdi, type, r) && !PlayObject(gdi, type, r) && !PlayClipOrPath(gdi, type, r) &&
        !PlayDrawing(gdi, type, r) && !PlayBitmap(gdi, type, r))
        PlayText(gdi, type, r);
}

bool EmfPlayer::PlayState(GdiContext& gdi, EmfRecord type, const ByteReader& r) const {
    using R = EmfRecord;
    switch (type) {
    case R::SetWindowExtEx:
        gdi.SetWindowExt(QSizeF(r.I32(8), r.I32(12)));
        break;
    case R::SetWindowOrgEx:
        gdi.SetWindowOrg(PointL(r, 8));
        break;
    case R::SetViewportExtEx:
        gdi.SetViewportExt(QSizeF(r.I32(8), r.I32(12)));
        break;
    case R::SetViewportOrgEx:
        gdi.SetViewportOrg(PointL(r, 8));
        break;
    case R::ScaleViewportExtEx:
        gdi.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        break;
    case R::ScaleWindowExtEx:
        gdi.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        break;
    case R::SetMapMode:
        gdi.SetMapMode(r.I32(8));
        break;
    case R::SetWorldTransform:
        gdi.SetWorldTransform(XForm(r, 8));
        break;
    case R::ModifyWorldTransform:
        gdi.ModifyWorldTransform(XForm(r, 8), r.I32(32));
        break;
    case R::SetBkMode:
        gdi.SetBkMode(r.I32(8));
        break;
    case R::SetPolyFillMode:
        gdi.SetPolyFillMode(r.I32(8));
        break;
    case R::SetTextAlign:
        gdi.SetTextAlign(r.I32(8));
        break;
    case R::SetTextColor:
        gdi.SetTextColor(ColorRef(r.U32(8)));
        break;
    case R::SetBkColor:
        gdi.SetBkColor(ColorRef(r.U32(8)));
        break;
    case R::SetArcDirection:
        gdi.SetArcDirection(r.I32(8));
        break;
    case R::SetMiterLimit:
        gdi.SetMiterLimit(r.U32(8));
        break;
    case R::MoveToEx:
        gdi.MoveTo(PointL(r, 8));
        break;
    case R::SaveDC:
        gdi.SaveDC();
        break;
    case R::RestoreDC:
        gdi.RestoreDC(r.I32(8));
        break;
    default:
        return false;
    }
    return true;
}

bool EmfPlayer::PlayObject(GdiContext& gdi, EmfRecord type, const ByteReader& r) const {
    using R = EmfRecord;
    switch (type) {
    case R::SelectObject:
        gdi.SelectObject(r.U32(8));
        break;
    case R::DeleteObject:
        gdi.DeleteObject(r.U32(8));
        break;
    case R::CreatePen: {
        GdiPen pen;
        pen.style = int(r.U32(12));
        pen.width = r.I32(16);
        pen.color = ColorRef(r.U32(24));
        gdi.SetObject(r.U32(8), pen);
        break;
    }
    case R::ExtCreatePen: {
        GdiPen pen;
        pen.style = int(r.U32(28) & 0xFFFF);
        pen.width = r.U32(32) & 0x7FFFFFFF;
        if (!(r.U32(28) & 0x00010000)) // a cosmetic pen is one pixel wide
            pen.width = 0;
        pen.color = ColorRef(r.U32(40));
        if (r.U32(36) == 1) // a null brush draws no line
            pen.style = GdiPen::Null;
        gdi.SetObject(r.U32(8), pen);
        break;
    }
    case R::CreateBrushIndirect:
        gdi.SetObject(r.U32(8), LogBrush(r.U32(12), r.U32(16), r.U32(20)));
        break;
    case R::CreateMonoBrush:
    case R::CreateDIBPatternBrushPt: {
        GdiBrush brush;
        brush.style = GdiBrush::Pattern;
        brush.pattern = Bitmap(r, 16, 24, gdi.Budget());
        gdi.SetObject(r.U32(8), brush);
        break;
    }
    case R::CreatePalette:
        gdi.SetObject(r.U32(8), GdiPlaceholder{});
        break;
    case R::ExtCreateFontIndirectW: {
        GdiFont font;
        font.height = r.I32(12);
        font.escapement = r.I32(20);
        font.weight = r.I32(28);
        font.italic = r.U8(32);
        font.underline = r.U8(33);
        font.strikeOut = r.U8(34);
        font.charset = r.U8(35);
        for (qsizetype i = 0; i < 32; ++i) {
            const char16_t c = r.U16(40 + 2 * i);
            if (c == 0)
                break;
            font.face.append(QChar(c));
        }
        gdi.SetObject(r.U32(8), font);
        break;
    }
    default:
        return false;
    }
    return true;
}

bool EmfPlayer::PlayClipOrPath(GdiContext& gdi, EmfRecord type, const ByteReader& r) const {
    using R = EmfRecord;
    switch (type) {
    case R::OffsetClipRgn:
        gdi.OffsetClip(PointL(r, 8));
        break;
    case R::ExcludeClipRect:
        gdi.ExcludeClipRect(RectL(r, 8));
        break;
    case R::IntersectClipRect:
        gdi.IntersectClipRect(RectL(r, 8));
        break;
    case R::ExtSelectClipRgn: {
        const auto mode = GdiContext::ClipMode(std::clamp<int>(r.I32(12), 1, 5));
        const uint32_t size = r.U32(8);
        if (size < 32) {
            if (mode == GdiContext::ClipMode::Copy)
                gdi.ResetClip();
            break;
        }
        gdi.SelectClipRegion(RegionRects(r, 16), mode);
        break;
    }
    case R::BeginPath:
        gdi.BeginPath();
        break;
    case R::EndPath:
        gdi.EndPath();
        break;
    case R::CloseFigure:
        gdi.CloseFigure();
        break;
    case R::AbortPath:
        gdi.AbortPath();
        break;
    case R::FillPath:
        gdi.UsePath(GdiContext::PathUse::Fill);
        break;
    case R::StrokeAndFillPath:
        gdi.UsePath(GdiContext::PathUse::StrokeAndFill);
        break;
    case R::StrokePath:
        gdi.UsePath(GdiContext::PathUse::Stroke);
        break;
    case R::WidenPath:
        gdi.WidenPath();
        break;
    case R::SelectClipPath:
        gdi.SelectClipPath(GdiContext::ClipMode(std::clamp<int>(r.I32(8), 1, 5)));
        break;
    default:
        return false;
    }
    return true;
}

bool EmfPlayer::PlayDrawing(GdiContext& gdi, EmfRecord type, const ByteReader& r) const {
    using R = EmfRecord;
    // The 16-bit forms hold the same points in 16-bit coordinates.
    const auto points = [&](EmfRecord small) { return Points(r, 28, r.U32(24), type == small); };
    switch (type) {
    case R::PolyBezier:
    case R::PolyBezier16:
        gdi.PolyBezier(points(R::PolyBezier16));
        break;
    case R::Polygon:
    case R::Polygon16:
        gdi.Polygon(points(R::Polygon16));
        break;
    case R::Polyline:
    case R::Polyline16:
        gdi.Polyline(points(R::Polyline16));
        break;
    case R::PolyBezierTo:
    case R::PolyBezierTo16:
        gdi.PolyBezierTo(points(R::PolyBezierTo16));
        break;
    case R::PolylineTo:
    case R::PolylineTo16:
        gdi.PolylineTo(points(R::PolylineTo16));
        break;
    case R::PolyPolyline:
    case R::PolyPolyline16:
        for (const QPolygonF& line : PolyPoints(r, type == R::PolyPolyline16))
            gdi.Polyline(line);
        break;
    case R::PolyPolygon:
    case R::PolyPolygon16:
        gdi.PolyPolygon(PolyPoints(r, type == R::PolyPolygon16));
        break;
    case R::PolyDraw:
    case R::PolyDraw16: {
        const bool small = type == R::PolyDraw16;
        const QPolygonF shape = Points(r, 28, r.U32(24), small);
        const qsizetype typesAt = 28 + shape.size() * (small ? 4 : 8);
        std::vector<uint8_t> types;
        for (qsizetype i = 0; i < shape.size() && r.Has(typesAt + i, 1); ++i)
            types.push_back(r.U8(typesAt + i));
        gdi.PolyDraw(shape, types);
        break;
    }
    case R::AngleArc:
        gdi.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24));
        break;
    case R::Ellipse:
        gdi.Ellipse(RectL(r, 8));
        break;
    case R::Rectangle:
        gdi.Rectangle(RectL(r, 8));
        break;
    case R::RoundRect:
        gdi.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28)));
        break;
    case R::Arc:
    case R::Chord:
    case R::Pie:
    case R::ArcTo: {
        const auto kind = type == R::Chord ? GdiContext::ArcKind::Chord
                          : type == R::Pie ? GdiContext::ArcKind::Pie
                                           : GdiContext::ArcKind::Arc;
        gdi.ArcTo(RectL(r, 8), PointL(r, 24), PointL(r, 32), kind);
        break;
    }
    case R::LineTo:
        gdi.LineTo(PointL(r, 8));
        break;
    case R::FillRgn:
    case R::FrameRgn:
    case R::PaintRgn:
    case R::InvertRgn: {
        const qsizetype dataAt = type == R::FillRgn ? 32 : type == R::FrameRgn ? 40 : 28;
        const auto use = type == R::FrameRgn    ? GdiContext::RegionUse::Frame
                         : type == R::InvertRgn ? GdiContext::RegionUse::Invert
                                                : GdiContext::RegionUse::Fill;
        std::optional<uint32_t> brush;
        if (type == R::FillRgn || type == R::FrameRgn)
            brush = r.U32(28);
        gdi.Region(RegionRects(r, dataAt), use, brush, QSizeF(r.I32(32), r.I32(36)));
        break;
    }
    case R::SetPixelV:
        gdi.FillRect(QRectF(PointL(r, 8), QSizeF(1, 1)), ColorRef(r.U32(16)));
        break;
    default:
        return false;
    }
    return true;
}

bool EmfPlayer::PlayBitmap(GdiContext& gdi, EmfRecord type, const ByteReader& r) const {
    using R = EmfRecord;
    switch (type) {
    case R::BitBlt:
    case R::StretchBlt: {
        const QRectF dest(PointL(r, 24), QSizeF(r.I32(32), r.I32(36)));
        const uint32_t rop = r.U32(40);
        if (r.U32(88) == 0) { // no source bitmap: the brush or a fixed colour
            gdi.PatBlt(dest, rop);
            break;
        }
        const QImage image = Bitmap(r, 84, 92, gdi.Budget());
        const QSizeF source = type == R::StretchBlt ? QSizeF(r.I32(100), r.I32(104)) : dest.size();
        gdi.DrawBitmap(dest, image, QRectF(PointL(r, 44), source), rop);
        break;
    }
    case R::SetDIBitsToDevice:
    case R::StretchDIBits: {
        const QImage image = Bitmap(r, 48, 56, gdi.Budget());
        if (image.isNull())
            break;
        const QRectF source(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
        // Source rows count from the bitmap's bottom.
        const QRectF flipped(source.x(), image.height() - source.y() - source.height(),
                             source.width(), source.height());
        const bool stretch = type == R::StretchDIBits;
        const QSizeF destSize = stretch ? QSizeF(r.I32(72), r.I32(76)) : source.size();
        gdi.DrawBitmap(QRectF(PointL(r, 24), destSize), image, flipped,
                       stretch ? r.U32(68) : 0x00CC0020);
        break;
    }
    case R::AlphaBlend: {
        // BLENDFUNCTION: the constant alpha, and whether the bitmap's own alpha counts
        // (AC_SRC_ALPHA).
        const auto alpha =
            r.U8(43) & 1 ? DibDecoder::Alpha::Premultiplied : DibDecoder::Alpha::Ignored;
        GdiContext::Blit blit;
        blit.opacity = r.U8(42) / 255.0;
        gdi.DrawBitmap(QRectF(PointL(r, 24), QSizeF(r.I32(32), r.I32(36))),
                       Bitmap(r, 84, 92, gdi.Budget(), alpha),
                       QRectF(PointL(r, 44), QSizeF(r.I32(100), r.I32(104))), blit);
        break;
    }
    case R::TransparentBlt: {
        GdiContext::Blit blit;
        const QColor key = ColorRef(r.U32(40));
        blit.transparent = key.rgb();
        gdi.DrawBitmap(QRectF(PointL(r, 24), QSizeF(r.I32(32), r.I32(36))),
                       Bitmap(r, 84, 92, gdi.Budget()),
                       QRectF(PointL(r, 44), QSizeF(r.I32(100), r.I32(104))), blit);
        break;
    }
    case R::MaskBlt: {
        // ROP4: the foreground operation where the mask is 1, the background one where 0.
        const uint32_t rop4 = r.U32(40);
        GdiContext::Blit blit;
        blit.rop = rop4 & 0x00FFFFFF;
        blit.maskedRop = (rop4 >> 8) & 0x00FF0000;
        blit.mask = Bitmap(r, 112, 120, gdi.Budget());
        blit.maskAt = PointL(r, 100);
        const QRectF dest(PointL(r, 24), QSizeF(r.I32(32), r.I32(36)));
        if (r.U32(88) == 0) { // no source: the operations of pattern and destination
            gdi.PatBlt(dest, blit.rop);
            break;
        }
        gdi.DrawBitmap(dest, Bitmap(r, 84, 92, gdi.Budget()), QRectF(PointL(r, 44), dest.size()),
                       blit);
        break;
    }
    case R::PlgBlt: {
        GdiContext::Blit blit;
        blit.mask = Bitmap(r, 124, 132, gdi.Budget());
        blit.maskAt = PointL(r, 112);
        const QPolygonF corners{PointL(r, 24), PointL(r, 32), PointL(r, 40)};
        gdi.DrawBitmap(corners, Bitmap(r, 96, 104, gdi.Budget()),
                       QRectF(PointL(r, 48), QSizeF(r.I32(56), r.I32(60))), blit);
        break;
    }
    default:
        return false;
    }
    return true;
}

bool EmfPlayer::PlayText(GdiContext& gdi, EmfRecord type, const ByteReader& r) const {
    if (type != EmfRecord::ExtTextOutA && type != EmfRecord::ExtTextOutW)
        return false;
    const uint32_t count = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
    const bool wide = type == EmfRecord::ExtTextOutW;
    const qsizetype bytes = qsizetype(count) * (wide ? 2 : 1);
    if (!r.Has(offString, bytes))
        return true;
    // Glyph indices (ETO_GLYPH_INDEX) name glyphs of the writer's font, not characters:
    // only the background they ask for is drawn.
    if (options & 0x10) {
        gdi.Text(PointL(r, 36), QString(), {}, int(options), RectL(r, 56));
        return true;
    }
    QString text;
    if (wide) {
        for (uint32_t i = 0; i < count; ++i)
            text.append(QChar(r.U16(offString + 2 * qsizetype(i))));
    } else {
        text = gdi.DecodeText(r.Span(offString, bytes));
    }
    std::vector<double> dx;
    if (offDx > 0 && r.Has(offDx, qsizetype(count) * 4) && text.size() == qsizetype(count))
        for (uint32_t i = 0; i < count; ++i)
            dx.push_back(r.I32(offDx + 4 * qsizetype(i)));
    gdi.Text(PointL(r, 36), text, dx, int(options), RectL(r, 56));
    return true;
}
