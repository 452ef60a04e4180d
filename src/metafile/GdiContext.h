#pragma once

#include "metafile/GdiObjects.h"
#include "metafile/MetafileRenderer.h"
#include "metafile/PictureClip.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <vector>

class RenderBudget;

// The device context that WMF and EMF records act on, drawing over a QPainter: the object
// table, the selected pen, brush and font, the mapping from logical units to the picture,
// the clip, the current position and the path bracket. Both players decode their records
// into calls on it.
class GdiContext {
public:
    // How logical units reach the picture: a WMF's window fills the whole picture; an EMF
    // goes through its page and world transforms to its reference device's pixels, which
    // `deviceToPicture` places in the picture.
    enum class Mapping { WindowFillsPicture, ReferenceDevice };
    enum class ArcKind { Arc, Chord, Pie };
    enum class PathUse { Fill, Stroke, StrokeAndFill };
    using ClipMode = PictureClip::Mode;

    GdiContext(QPainter& painter, QSize picture, const MetafileLimits& limits,
               MetafileTextDecoder decoder, Mapping mapping, RenderBudget& budget);

    // Mapping.
    void SetDeviceToPicture(const QTransform& t, QSizeF pixelsPerMillimetre);
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF p);
    void SetWindowExt(QSizeF s);
    void SetViewportOrg(QPointF p);
    void SetViewportExt(QSizeF s);
    void OffsetWindowOrg(QPointF d);
    void OffsetViewportOrg(QPointF d);
    void ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    void ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    void SetWorldTransform(const QTransform& t);
    void ModifyWorldTransform(const QTransform& t, int mode);

    // Attributes.
    void SetTextColor(QColor c) { state_.textColor = c; }
    void SetBkColor(QColor c) { state_.bkColor = c; }
    void SetBkMode(int mode) { state_.bkOpaque = mode == 2; }
    void SetPolyFillMode(int mode) { state_.winding = mode == 2; }
    void SetTextAlign(int align) { state_.textAlign = align; }
    void SetArcDirection(int direction) { state_.clockwise = direction == 2; }
    void SetMiterLimit(double limit) { state_.miterLimit = limit; }
    void SaveDC();
    void RestoreDC(int which);

    // Objects. WMF puts a new object in the first free slot; EMF names the slot.
    void ReserveObjects(int count);
    void CreateObject(GdiObject object);
    void SetObject(uint32_t index, GdiObject object);
    void SelectObject(uint32_t index);
    void SelectStockObject(uint32_t stock);
    void DeleteObject(uint32_t index);

    // Drawing, in logical units.
    void MoveTo(QPointF p);
    void LineTo(QPointF p);
    void Polyline(const QPolygonF& points);
    void PolylineTo(const QPolygonF& points);
    void PolyBezier(const QPolygonF& points);
    void PolyBezierTo(const QPolygonF& points);
    void PolyDraw(const QPolygonF& points, const std::vector<uint8_t>& types);
    void Polygon(const QPolygonF& points);
    void PolyPolygon(const std::vector<QPolygonF>& polygons);
    void Rectangle(const QRectF& r);
    void RoundRect(const QRectF& r, QSizeF corner);
    void Ellipse(const QRectF& r);
    void ArcTo(const QRectF& r, QPointF start, QPointF end, ArcKind kind);
    void AngleArc(QPointF centre, double radius, double start, double sweep);
    void FillRect(const QRectF& r, QColor color);
    void FillWithBrush(const QRectF& r, const GdiBrush& brush);
    // Regions, as the rectangles they are made of, in logical units: filled with the brush
    // of an object (or a stock object), or with the selected one; framed by a brush `frame`
    // wide and high; inverted.
    enum class RegionUse { Fill, Frame, Invert };
    void Region(const std::vector<QRectF>& rects, RegionUse use,
                std::optional<uint32_t> brushObject = std::nullopt, QSizeF frame = {});

    // ETO_OPAQUE and ETO_CLIPPED of ExtTextOut.
    enum TextFlags { Opaque = 2, Clipped = 4 };
    void Text(QPointF reference, const QString& text, const std::vector<double>& dx, int flags,
              const QRectF& rect);
    // 8-bit text in the selected font's charset.
    QString DecodeText(QByteArrayView bytes) const;

    // How a bitmap meets what is drawn: a raster operation (SRCCOPY, SRCAND, ...), with the
    // image's own alpha and a constant one (ALPHABLEND), one colour left out
    // (TRANSPARENTBLT), or a mask choosing between two operations (MASKBLT, PLGBLT).
    struct Blit {
        uint32_t rop = kSourceCopy;
        uint32_t maskedRop = kDestination; // where the mask is 0
        QImage mask;
        QPointF maskAt; // the mask's pixel at the source's top left
        std::optional<QRgb> transparent;
        double opacity = 1;
    };
    static constexpr uint32_t kSourceCopy = 0x00CC0020, kDestination = 0x00AA0029;
    void DrawBitmap(const QRectF& destination, const QImage& image, QRectF source, uint32_t rop) {
        Blit blit;
        blit.rop = rop;
        DrawBitmap(destination, image, source, blit);
    }
    void DrawBitmap(const QRectF& destination, const QImage& image, QRectF source,
                    const Blit& blit);
    // The source's rectangle to the parallelogram whose three corners are given (top left,
    // top right, bottom left), in logical units.
    void DrawBitmap(const QPolygonF& corners, const QImage& image, QRectF source, const Blit& blit);
    void PatBlt(const QRectF& r, uint32_t rop);

    // The path bracket.
    void BeginPath();
    void EndPath() { state_.inPath = false; }
    void AbortPath();
    void CloseFigure();
    void UsePath(PathUse use);
    void WidenPath();
    void SelectClipPath(ClipMode mode);

    // The clip. Rectangles are logical; regions are in the reference device's pixels.
    void IntersectClipRect(const QRectF& r);
    void ExcludeClipRect(const QRectF& r);
    void OffsetClip(QPointF d);
    void SelectClipRegion(const std::vector<QRectF>& deviceRects, ClipMode mode);
    void ResetClip();

    QPainter& Painter() { return painter_; }
    RenderBudget& Budget() { return budget_; }
    // Logical units to picture pixels.
    QTransform Transform() const;

private:
    struct State {
        GdiPen pen;
        GdiBrush brush;
        GdiFont font;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        bool bkOpaque = true;
        bool winding = false;
        bool clockwise = false;
        int textAlign = 0;
        double miterLimit = 10;
        int mapMode = 1;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt{1, 1}, viewportExt{1, 1};
        bool windowExtSet = false;
        QTransform world;
        QPointF position;
        std::optional<QPainterPath> clip; // picture pixels
        bool inPath = false;
        QPainterPath path;
    };

    void Draw(const QPainterPath& shape, bool fill);
    void Stroke(const QPainterPath& shape); // with the selected pen
    void AddToPath(const QPainterPath& shape);
    QPen PenOf() const;
    QBrush BrushOf(const GdiBrush& brush) const;
    void Fill(const QPainterPath& shape, const GdiBrush& brush);
    void Transfer(const QTransform& sourceToLogical, const QImage& image, QRectF source,
                  const Blit& blit);
    // `image`'s `source` placed as `toPicture` says, over `area` of the picture (its pixels
    // as they are, without smoothing), within the clip when `clipped`.
    enum class Clipping { None, Clip };
    QImage Layer(const QRect& area, const QTransform& toPicture, const QImage& image,
                 const QRectF& source, Clipping clipping) const;
    void ApplyClip();
    void Combine(const QPainterPath& area, ClipMode mode);
    double PictureScale() const;
    // Whether a drawing of `cost` is done: within one shape's bound, charged to the picture.
    bool Afford(double cost);

    QPainter& painter_;
    QSize picture_;
    MetafileLimits limits_;
    MetafileTextDecoder decoder_;
    Mapping mapping_;
    RenderBudget& budget_;
    QTransform deviceToPicture_;
    QSizeF pixelsPerMillimetre_{96 / 25.4, 96 / 25.4};
    State state_;
    std::vector<State> saved_;
    std::vector<GdiObject> objects_;
};
