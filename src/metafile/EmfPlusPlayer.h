#pragma once

#include "metafile/EmfPlusRecord.h"

#include <QBrush>
#include <QByteArrayView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <array>
#include <optional>
#include <vector>

class ByteReader;
class RenderBudget;

// Plays the EMF+ records that an enhanced metafile carries in its comment records: the
// vector subset that office programs draw diagrams with (rectangles, ellipses, polygons,
// lines and paths; solid, hatched and linear-gradient brushes; pens; the world and page
// transforms; rectangular clips). A dual picture whose EMF+ holds more than that is played
// from its EMF records instead (see UsesOnlyKnownRecords).
class EmfPlusPlayer {
public:
    EmfPlusPlayer(QPainter& painter, QSize picture, const QTransform& deviceToPicture,
                  RenderBudget& budget);

    // Reads an EMF comment's data: whether it is EMF+, and for the header whether the
    // picture is dual (its EMF records draw the same picture).
    static bool IsEmfPlus(QByteArrayView comment);
    static bool IsDualHeader(QByteArrayView comment);
    // Whether every EMF+ record in the comment is one this player draws.
    static bool UsesOnlyKnownRecords(QByteArrayView comment);

    // Plays one comment's records; false once the budget is spent.
    bool Play(QByteArrayView comment);
    // After GetDC the EMF records that follow draw, until the next EMF+ record.
    bool GdiDraws() const { return gdiDraws_; }

private:
    struct Object {
        enum class Kind { None, Brush, Pen, Path, Image } kind = Kind::None;
        QBrush brush;
        QPen pen;
        QPainterPath path;
        QImage image;
    };
    struct State {
        QTransform world;
        std::optional<QPainterPath> clip;
    };

    void PlayRecord(EmfPlusRecord type, uint16_t flags, QByteArrayView data);
    // One family of records each; false when the record is not of it.
    bool PlayState(EmfPlusRecord type, uint16_t flags, const ByteReader& r);
    bool PlayDrawing(EmfPlusRecord type, uint16_t flags, const ByteReader& r);
    bool PlayCurvesAndImages(EmfPlusRecord type, uint16_t flags, const ByteReader& r);
    void ReadObject(uint16_t flags, const ByteReader& r);
    QImage ReadImage(const ByteReader& r);
    // The image object `id`'s `source` rectangle onto the parallelogram of three corners.
    void DrawImage(uint32_t id, const QRectF& source, const QPolygonF& corners);
    QBrush BrushFor(uint16_t flags, uint32_t idOrColor) const;
    const QPen* PenFor(uint32_t id) const;
    void Fill(const QPainterPath& path, const QBrush& brush);
    void Stroke(const QPainterPath& path, const QPen& pen);
    QTransform Transform() const;
    void ApplyClip();

    QPainter& painter_;
    QSize picture_;
    QTransform deviceToPicture_;
    RenderBudget& budget_;
    double dpiX_ = 96, dpiY_ = 96;
    int pageUnit_ = 2;
    double pageScale_ = 1;
    State state_;
    std::vector<std::pair<uint32_t, State>> saved_;
    std::array<Object, 64> objects_;
    bool gdiDraws_ = false;
};
