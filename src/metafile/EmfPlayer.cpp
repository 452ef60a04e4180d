#include "metafile/EmfPlayer.h"

#include "metafile/ByteReader.h"
#include "metafile/DibDecoder.h"
#include "metafile/EmfPlusPlayer.h"
#include "metafile/GdiContext.h"
#include "metafile/RenderBudget.h"

#include <QPolygonF>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kHeader = 1, kEof = 14, kComment = 70;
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

// The bitmap a blit record points at; null when it has none or it cannot be read.
QImage Bitmap(const ByteReader& r, qsizetype offInfo, qsizetype offBits,
              const MetafileLimits& limits) {
    const uint32_t infoAt = r.U32(offInfo), infoSize = r.U32(offInfo + 4);
    const uint32_t bitsAt = r.U32(offBits), bitsSize = r.U32(offBits + 4);
    if (infoSize == 0 || !r.Has(infoAt, infoSize) || !r.Has(bitsAt, bitsSize))
        return {};
    return DibDecoder(limits.maxBitmapPixels)
        .Decode(r.Span(infoAt, infoSize), r.Span(bitsAt, bitsSize), DibDecoder::Layout::Separate);
}

GdiBrush LogBrush(uint32_t style, uint32_t color, uint32_t hatch) {
    GdiBrush b;
    b.color = ColorRef(color);
    b.hatch = int(hatch);
    b.style = style == 1 ? GdiBrush::Null : style == 2 ? GdiBrush::Hatched : GdiBrush::Solid;
    return b;
}

bool Draws(uint32_t type) {
    // The records that only set state; everything else draws or acts on what is drawn.
    switch (type) {
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 24:
    case 25:
    case 27:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 48:
    case 49:
    case 57:
    case 58:
    case 82:
    case 93:
    case 94:
    case 95:
        return false;
    default:
        return true;
    }
}

} // namespace

EmfPlayer::EmfPlayer(QByteArrayView bytes, const MetafileLimits& limits)
    : bytes_(bytes), limits_(limits) {
    const ByteReader r(bytes);
    if (r.U32(0) != kHeader || r.U32(40) != kSignature || r.U32(4) < 88 || r.Short())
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
        const uint32_t type = r.U32(at), size = r.U32(at + 4);
        if (size < 8 || size % 4 || size > r.Size() - at || type == kEof)
            break;
        if (type == kComment) {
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
    EmfPlusPlayer plus(gdi.Painter(), size, DeviceToPicture(size));

    const ByteReader r(bytes_);
    qsizetype at = 0;
    while (r.Has(at, 8)) {
        if (!budget.Step())
            return false;
        const uint32_t type = r.U32(at), size32 = r.U32(at + 4);
        if (size32 < 8 || size32 % 4 || size32 > r.Size() - at || type == kEof)
            break;
        const QByteArrayView record = r.Span(at, size32);
        at += size32;
        if (type == kComment) {
            const ByteReader c(record);
            const QByteArrayView data = c.Span(12, std::min<qsizetype>(c.U32(8), c.Size() - 12));
            if (usePlus && EmfPlusPlayer::IsEmfPlus(data) && !plus.Play(data, budget))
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

void EmfPlayer::PlayRecord(GdiContext& gdi, uint32_t type, QByteArrayView record) const {
    const ByteReader r(record);
    switch (type) {
    case 2:
    case 85: // POLYBEZIER
        gdi.PolyBezier(Points(r, 28, r.U32(24), type == 85));
        break;
    case 3:
    case 86: // POLYGON
        gdi.Polygon(Points(r, 28, r.U32(24), type == 86));
        break;
    case 4:
    case 87: // POLYLINE
        gdi.Polyline(Points(r, 28, r.U32(24), type == 87));
        break;
    case 5:
    case 88: // POLYBEZIERTO
        gdi.PolyBezierTo(Points(r, 28, r.U32(24), type == 88));
        break;
    case 6:
    case 89: // POLYLINETO
        gdi.PolylineTo(Points(r, 28, r.U32(24), type == 89));
        break;
    case 7:
    case 90: // POLYPOLYLINE
        for (const QPolygonF& line : PolyPoints(r, type == 90))
            gdi.Polyline(line);
        break;
    case 8:
    case 91: // POLYPOLYGON
        gdi.PolyPolygon(PolyPoints(r, type == 91));
        break;
    case 56:
    case 92: { // POLYDRAW
        const uint32_t count = r.U32(24);
        const QPolygonF points = Points(r, 28, count, type == 92);
        const qsizetype typesAt = 28 + points.size() * (type == 92 ? 4 : 8);
        std::vector<uint8_t> types;
        for (qsizetype i = 0; i < points.size() && r.Has(typesAt + i, 1); ++i)
            types.push_back(r.U8(typesAt + i));
        gdi.PolyDraw(points, types);
        break;
    }
    case 9:
        gdi.SetWindowExt(QSizeF(r.I32(8), r.I32(12)));
        break;
    case 10:
        gdi.SetWindowOrg(PointL(r, 8));
        break;
    case 11:
        gdi.SetViewportExt(QSizeF(r.I32(8), r.I32(12)));
        break;
    case 12:
        gdi.SetViewportOrg(PointL(r, 8));
        break;
    case 17:
        gdi.SetMapMode(r.I32(8));
        break;
    case 18:
        gdi.SetBkMode(r.I32(8));
        break;
    case 19:
        gdi.SetPolyFillMode(r.I32(8));
        break;
    case 22:
        gdi.SetTextAlign(r.I32(8));
        break;
    case 24:
        gdi.SetTextColor(ColorRef(r.U32(8)));
        break;
    case 25:
        gdi.SetBkColor(ColorRef(r.U32(8)));
        break;
    case 26:
        gdi.OffsetClip(PointL(r, 8));
        break;
    case 27:
        gdi.MoveTo(PointL(r, 8));
        break;
    case 29:
        gdi.ExcludeClipRect(RectL(r, 8));
        break;
    case 30:
        gdi.IntersectClipRect(RectL(r, 8));
        break;
    case 31:
        gdi.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        break;
    case 32:
        gdi.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        break;
    case 33:
        gdi.SaveDC();
        break;
    case 34:
        gdi.RestoreDC(r.I32(8));
        break;
    case 35:
        gdi.SetWorldTransform(XForm(r, 8));
        break;
    case 36:
        gdi.ModifyWorldTransform(XForm(r, 8), r.I32(32));
        break;
    case 37:
        gdi.SelectObject(r.U32(8));
        break;
    case 38: { // CREATEPEN
        GdiPen pen;
        pen.style = int(r.U32(12));
        pen.width = r.I32(16);
        pen.color = ColorRef(r.U32(24));
        gdi.SetObject(r.U32(8), pen);
        break;
    }
    case 95: { // EXTCREATEPEN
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
    case 39:
        gdi.SetObject(r.U32(8), LogBrush(r.U32(12), r.U32(16), r.U32(20)));
        break;
    case 93:
    case 94: { // CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
        GdiBrush brush;
        brush.style = GdiBrush::Pattern;
        brush.pattern = Bitmap(r, 16, 24, limits_);
        gdi.SetObject(r.U32(8), brush);
        break;
    }
    case 40:
        gdi.DeleteObject(r.U32(8));
        break;
    case 49:
        gdi.SetObject(r.U32(8), GdiPlaceholder{});
        break; // CREATEPALETTE
    case 41: { // ANGLEARC
        gdi.AngleArc(PointL(r, 8), r.U32(16), r.F32(20), r.F32(24));
        break;
    }
    case 42:
        gdi.Ellipse(RectL(r, 8));
        break;
    case 43:
        gdi.Rectangle(RectL(r, 8));
        break;
    case 44:
        gdi.RoundRect(RectL(r, 8), QSizeF(r.I32(24), r.I32(28)));
        break;
    case 45:
    case 46:
    case 47:
    case 55: { // ARC, CHORD, PIE, ARCTO
        const auto kind = type == 46   ? GdiContext::ArcKind::Chord
                          : type == 47 ? GdiContext::ArcKind::Pie
                                       : GdiContext::ArcKind::Arc;
        gdi.ArcTo(RectL(r, 8), PointL(r, 24), PointL(r, 32), kind);
        break;
    }
    case 54:
        gdi.LineTo(PointL(r, 8));
        break;
    case 57:
        gdi.SetArcDirection(r.I32(8));
        break;
    case 58:
        gdi.SetMiterLimit(r.U32(8));
        break;
    case 59:
        gdi.BeginPath();
        break;
    case 60:
        gdi.EndPath();
        break;
    case 61:
        gdi.CloseFigure();
        break;
    case 62:
        gdi.UsePath(GdiContext::PathUse::Fill);
        break;
    case 63:
        gdi.UsePath(GdiContext::PathUse::StrokeAndFill);
        break;
    case 64:
        gdi.UsePath(GdiContext::PathUse::Stroke);
        break;
    case 66:
        gdi.WidenPath();
        break;
    case 67:
        gdi.SelectClipPath(GdiContext::ClipMode(std::clamp<int>(r.I32(8), 1, 5)));
        break;
    case 68:
        gdi.AbortPath();
        break;
    case 75: { // EXTSELECTCLIPRGN
        const auto mode = GdiContext::ClipMode(std::clamp<int>(r.I32(12), 1, 5));
        const uint32_t size = r.U32(8);
        if (size < 32) {
            if (mode == GdiContext::ClipMode::Copy)
                gdi.ResetClip();
            break;
        }
        const uint32_t count = r.U32(24);
        std::vector<QRectF> rects;
        for (uint32_t i = 0; i < count && r.Has(48 + qsizetype(i) * 16, 16); ++i)
            rects.push_back(RectL(r, 48 + qsizetype(i) * 16));
        gdi.SelectClipRegion(rects, mode);
        break;
    }
    case 82: { // EXTCREATEFONTINDIRECTW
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
    case 83:
    case 84: { // EXTTEXTOUTA, EXTTEXTOUTW
        const uint32_t count = r.U32(44), offString = r.U32(48), options = r.U32(52),
                       offDx = r.U32(72);
        const bool wide = type == 84;
        const qsizetype bytes = qsizetype(count) * (wide ? 2 : 1);
        if (!r.Has(offString, bytes))
            break;
        // Glyph indices (ETO_GLYPH_INDEX) name glyphs of the writer's font, not characters:
        // only the background they ask for is drawn.
        if (options & 0x10) {
            gdi.Text(PointL(r, 36), QString(), {}, int(options), RectL(r, 56));
            break;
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
        break;
    }
    case 76:
    case 77: { // BITBLT, STRETCHBLT
        const QRectF dest(PointL(r, 24), QSizeF(r.I32(32), r.I32(36)));
        const uint32_t rop = r.U32(40);
        if (r.U32(88) == 0) { // no source bitmap: the brush or a fixed colour
            gdi.PatBlt(dest, rop);
            break;
        }
        const QImage image = Bitmap(r, 84, 92, limits_);
        const QSizeF source = type == 77 ? QSizeF(r.I32(100), r.I32(104)) : dest.size();
        gdi.DrawBitmap(dest, image, QRectF(PointL(r, 44), source), rop);
        break;
    }
    case 80:
    case 81: { // SETDIBITSTODEVICE, STRETCHDIBITS
        const QImage image = Bitmap(r, 48, 56, limits_);
        if (image.isNull())
            break;
        const QRectF source(r.I32(32), r.I32(36), r.I32(40), r.I32(44));
        // Source rows count from the bitmap's bottom.
        const QRectF flipped(source.x(), image.height() - source.y() - source.height(),
                             source.width(), source.height());
        const QSizeF destSize = type == 81 ? QSizeF(r.I32(72), r.I32(76)) : source.size();
        gdi.DrawBitmap(QRectF(PointL(r, 24), destSize), image, flipped,
                       type == 81 ? r.U32(68) : 0x00CC0020);
        break;
    }
    case 114: { // ALPHABLEND: drawn as a copy
        const QImage image = Bitmap(r, 84, 92, limits_);
        gdi.DrawBitmap(QRectF(PointL(r, 24), QSizeF(r.I32(32), r.I32(36))), image,
                       QRectF(PointL(r, 44), QSizeF(r.I32(100), r.I32(104))), 0x00CC0020);
        break;
    }
    case 15: // SETPIXELV
        gdi.FillRect(QRectF(PointL(r, 8), QSizeF(1, 1)), ColorRef(r.U32(16)));
        break;
    default:
        break;
    }
}
