#include "metafile/WmfPlayer.h"

#include "metafile/ByteReader.h"
#include "metafile/DibDecoder.h"
#include "metafile/GdiContext.h"
#include "metafile/RenderBudget.h"
#include "metafile/WmfParams.h"

#include <QPolygonF>
#include <vector>

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr qsizetype kPlaceableSize = 22, kHeaderSize = 18;

QColor ColorRef(uint32_t c) {
    return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
}

QPolygonF Points(const WmfParams& p, int word, int count) {
    QPolygonF points;
    count = std::min(count, (p.Words() - word) / 2);
    points.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        points.append(p.Point(word + 2 * i));
    return points;
}

GdiBrush LogBrush(uint16_t style, uint32_t color, uint16_t hatch) {
    GdiBrush b;
    b.color = ColorRef(color);
    b.hatch = hatch;
    b.style = style == 1 ? GdiBrush::Null : style == 2 ? GdiBrush::Hatched : GdiBrush::Solid;
    return b;
}

} // namespace

WmfPlayer::WmfPlayer(QByteArrayView bytes, const MetafileLimits& limits)
    : bytes_(bytes), limits_(limits) {
    const ByteReader r(bytes);
    qsizetype at = 0;
    if (r.U32(0) == kPlaceableKey) {
        const QRectF box(QPointF(r.I16(6), r.I16(8)), QPointF(r.I16(10), r.I16(12)));
        const int inch = r.U16(14);
        if (!box.isEmpty() && inch > 0) {
            box_ = box;
            inch_ = inch;
        }
        at = kPlaceableSize;
    }
    const uint16_t type = r.U16(at);
    const uint16_t headerWords = r.U16(at + 2);
    if ((type != 1 && type != 2) || headerWords != 9 || r.Short() || !r.Has(at, kHeaderSize))
        return;
    objects_ = r.U16(at + 12);
    recordsAt_ = at + kHeaderSize;
}

bool WmfPlayer::Play(GdiContext& gdi, RenderBudget& budget) const {
    if (!Valid())
        return true;
    gdi.ReserveObjects(objects_);
    if (HasPlaceableBox()) {
        gdi.SetWindowOrg(box_.topLeft());
        gdi.SetWindowExt(box_.size());
    }
    const ByteReader r(bytes_);
    qsizetype at = recordsAt_;
    while (r.Has(at, 6)) {
        if (!budget.Step())
            return false;
        const qint64 words = r.U32(at);
        const uint16_t function = r.U16(at + 4);
        if (function == 0 || words < 3 || words * 2 > r.Size() - at)
            break;
        PlayRecord(gdi, WmfRecord(function), r.Span(at, qsizetype(words) * 2));
        at += qsizetype(words) * 2;
    }
    return true;
}

void WmfPlayer::PlayRecord(GdiContext& gdi, WmfRecord function, QByteArrayView record) const {
    const WmfParams p(record);
    if (!PlayState(gdi, function, p) && !PlayObject(gdi, function, p) &&
        !PlayDrawing(gdi, function, p) && !PlayBitmap(gdi, function, p))
        PlayText(gdi, function, p);
}

bool WmfPlayer::PlayState(GdiContext& gdi, WmfRecord function, const WmfParams& p) const {
    using R = WmfRecord;
    switch (function) {
    case R::SetBkColor:
        gdi.SetBkColor(ColorRef(p.U32(0)));
        break;
    case R::SetBkMode:
        gdi.SetBkMode(p.U(0));
        break;
    case R::SetMapMode:
        gdi.SetMapMode(p.U(0));
        break;
    case R::SetPolyFillMode:
        gdi.SetPolyFillMode(p.U(0));
        break;
    case R::SetTextColor:
        gdi.SetTextColor(ColorRef(p.U32(0)));
        break;
    case R::SetTextAlign:
        gdi.SetTextAlign(p.U(0));
        break;
    case R::SetWindowOrg:
        gdi.SetWindowOrg(p.PointYX(0));
        break;
    case R::SetWindowExt:
        gdi.SetWindowExt(QSizeF(p.S(1), p.S(0)));
        break;
    case R::SetViewportOrg:
        gdi.SetViewportOrg(p.PointYX(0));
        break;
    case R::SetViewportExt:
        gdi.SetViewportExt(QSizeF(p.S(1), p.S(0)));
        break;
    case R::OffsetWindowOrg:
        gdi.OffsetWindowOrg(p.PointYX(0));
        break;
    case R::OffsetViewportOrg:
        gdi.OffsetViewportOrg(p.PointYX(0));
        break;
    case R::ScaleWindowExt:
        gdi.ScaleWindowExt(p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case R::ScaleViewportExt:
        gdi.ScaleViewportExt(p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case R::SaveDC:
        gdi.SaveDC();
        break;
    case R::RestoreDC:
        gdi.RestoreDC(p.S(0));
        break;
    case R::MoveTo:
        gdi.MoveTo(p.PointYX(0));
        break;
    case R::IntersectClipRect:
        gdi.IntersectClipRect(p.RectBRTL(0));
        break;
    case R::ExcludeClipRect:
        gdi.ExcludeClipRect(p.RectBRTL(0));
        break;
    case R::OffsetClipRgn:
        gdi.OffsetClip(p.PointYX(0));
        break;
    default:
        return false;
    }
    return true;
}

bool WmfPlayer::PlayObject(GdiContext& gdi, WmfRecord function, const WmfParams& p) const {
    using R = WmfRecord;
    switch (function) {
    case R::CreatePenIndirect: {
        GdiPen pen;
        pen.style = p.U(0);
        pen.width = p.S(1);
        pen.color = ColorRef(p.U32(3));
        gdi.CreateObject(pen);
        break;
    }
    case R::CreateBrushIndirect:
        gdi.CreateObject(LogBrush(p.U(0), p.U32(1), p.U(3)));
        break;
    case R::DibCreatePatternBrush: {
        GdiBrush brush;
        brush.style = GdiBrush::Pattern;
        brush.pattern = gdi.Budget().Decoder().DecodePacked(p.From(2));
        gdi.Budget().Took(brush.pattern);
        gdi.CreateObject(brush);
        break;
    }
    case R::CreateFontIndirect: {
        GdiFont font;
        const ByteReader& r = p.Reader();
        font.height = p.S(0);
        font.escapement = p.S(2);
        font.weight = p.S(4);
        font.italic = r.U8(16);
        font.underline = r.U8(17);
        font.strikeOut = r.U8(18);
        font.charset = r.U8(19);
        QByteArrayView face = r.Span(24, std::min<qsizetype>(32, r.Size() - 24));
        const qsizetype end = face.indexOf('\0');
        if (end >= 0)
            face = face.first(end);
        font.face = gdi.DecodeText(face);
        gdi.CreateObject(font);
        break;
    }
    case R::CreatePalette:
    case R::CreatePatternBrush:
    case R::CreateRegion:
        gdi.CreateObject(GdiPlaceholder{});
        break;
    case R::SelectObject:
        gdi.SelectObject(p.U(0));
        break;
    case R::DeleteObject:
        gdi.DeleteObject(p.U(0));
        break;
    default:
        return false;
    }
    return true;
}

bool WmfPlayer::PlayDrawing(GdiContext& gdi, WmfRecord function, const WmfParams& p) const {
    using R = WmfRecord;
    switch (function) {
    case R::LineTo:
        gdi.LineTo(p.PointYX(0));
        break;
    case R::Rectangle:
        gdi.Rectangle(p.RectBRTL(0));
        break;
    case R::RoundRect:
        gdi.RoundRect(p.RectBRTL(2), QSizeF(p.S(1), p.S(0)));
        break;
    case R::Ellipse:
        gdi.Ellipse(p.RectBRTL(0));
        break;
    case R::Arc:
    case R::Pie:
    case R::Chord:
        gdi.ArcTo(p.RectBRTL(4), p.PointYX(2), p.PointYX(0),
                  function == R::Arc   ? GdiContext::ArcKind::Arc
                  : function == R::Pie ? GdiContext::ArcKind::Pie
                                       : GdiContext::ArcKind::Chord);
        break;
    case R::Polygon:
        gdi.Polygon(Points(p, 1, p.S(0)));
        break;
    case R::Polyline:
        gdi.Polyline(Points(p, 1, p.S(0)));
        break;
    case R::PolyPolygon: {
        const int count = p.U(0);
        std::vector<QPolygonF> polygons;
        int word = 1 + count;
        for (int i = 0; i < count && word < p.Words(); ++i) {
            const int n = p.U(1 + i);
            polygons.push_back(Points(p, word, n));
            word += 2 * n;
        }
        gdi.PolyPolygon(polygons);
        break;
    }
    case R::SetPixel:
        gdi.FillRect(QRectF(p.PointYX(2), QSizeF(1, 1)), ColorRef(p.U32(0)));
        break;
    case R::PatBlt:
        gdi.PatBlt(QRectF(p.PointYX(4), QSizeF(p.S(3), p.S(2))), p.U32(0));
        break;
    default:
        return false;
    }
    return true;
}

bool WmfPlayer::PlayBitmap(GdiContext& gdi, WmfRecord function, const WmfParams& p) const {
    using R = WmfRecord;
    RenderBudget& budget = gdi.Budget();
    const auto decode = [&](QByteArrayView dib) {
        QImage image = budget.Decoder().DecodePacked(dib);
        budget.Took(image);
        return image;
    };
    switch (function) {
    case R::StretchDib: {
        const QImage image = decode(p.From(11));
        const QRectF source(p.S(6), p.S(5), p.S(4), p.S(3));
        // The source rectangle counts its rows from the bitmap's bottom.
        const QRectF flipped(source.x(), image.height() - source.y() - source.height(),
                             source.width(), source.height());
        gdi.DrawBitmap(QRectF(p.PointYX(9), QSizeF(p.S(8), p.S(7))), image, flipped, p.U32(0));
        break;
    }
    case R::DibStretchBlt: {
        if (p.Words() == 11) { // no bitmap: a pattern fill
            gdi.PatBlt(QRectF(p.PointYX(9), QSizeF(p.S(8), p.S(7))), p.U32(0));
            break;
        }
        const QImage image = decode(p.From(10));
        gdi.DrawBitmap(QRectF(p.PointYX(8), QSizeF(p.S(7), p.S(6))), image,
                       QRectF(p.S(5), p.S(4), p.S(3), p.S(2)), p.U32(0));
        break;
    }
    case R::DibBitBlt: {
        if (p.Words() == 9) {
            gdi.PatBlt(QRectF(p.PointYX(7), QSizeF(p.S(6), p.S(5))), p.U32(0));
            break;
        }
        const QImage image = decode(p.From(8));
        const QSizeF size(p.S(5), p.S(4));
        gdi.DrawBitmap(QRectF(p.PointYX(6), size), image, QRectF(QPointF(p.S(3), p.S(2)), size),
                       p.U32(0));
        break;
    }
    default:
        return false;
    }
    return true;
}

bool WmfPlayer::PlayText(GdiContext& gdi, WmfRecord function, const WmfParams& p) const {
    switch (function) {
    case WmfRecord::TextOut: {
        const int count = std::max<int>(p.S(0), 0);
        const int words = (count + 1) / 2;
        const QByteArrayView text = p.Reader().Span(8, count);
        gdi.Text(p.PointYX(1 + words), gdi.DecodeText(text), {}, 0, {});
        break;
    }
    case WmfRecord::ExtTextOut: {
        const int count = std::max<int>(p.S(2), 0);
        const int options = p.U(3);
        int word = 4;
        QRectF rect;
        if (options & (GdiContext::Opaque | GdiContext::Clipped)) {
            // left, top, right, bottom
            rect = QRectF(QPointF(p.S(4), p.S(5)), QPointF(p.S(6), p.S(7)));
            word = 8;
        }
        const QByteArrayView text = p.Reader().Span(6 + 2 * qsizetype(word), count);
        const int dxAt = word + (count + 1) / 2;
        std::vector<double> dx;
        if (p.Words() >= dxAt + count)
            for (int i = 0; i < count; ++i)
                dx.push_back(p.S(dxAt + i));
        const QString decoded = gdi.DecodeText(text);
        // A double-byte page gives fewer characters than bytes, and advances per byte.
        if (decoded.size() != count)
            dx.clear();
        gdi.Text(p.PointYX(0), decoded, dx, options, rect);
        break;
    }
    default:
        return false; // palettes, escapes, raster modes and the like change nothing shown here
    }
    return true;
}
