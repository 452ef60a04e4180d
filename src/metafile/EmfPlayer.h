#pragma once

#include "metafile/EmfRecord.h"
#include "metafile/MetafileRenderer.h"

#include <QByteArrayView>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

class ByteReader;
class GdiContext;
class RenderBudget;

// Plays the records of an enhanced metafile, and the EMF+ records it carries, onto a
// device context whose reference device the header's frame places in the picture.
class EmfPlayer {
public:
    EmfPlayer(QByteArrayView bytes, const MetafileLimits& limits);

    bool Valid() const { return valid_; }
    // The header's frame, in hundredths of a millimetre.
    QRectF Frame() const { return frame_; }
    // The reference device's pixels to the picture's, for a picture of `size`.
    QTransform DeviceToPicture(QSize size) const;

    // False when the budget ran out before the end.
    bool Play(GdiContext& gdi, QSize size, RenderBudget& budget) const;

private:
    enum class EmfPlusUse { None, Play };
    EmfPlusUse ChooseEmfPlus() const;
    void PlayRecord(GdiContext& gdi, EmfRecord type, QByteArrayView record) const;
    // One family of records each; false when the record is not of it.
    bool PlayState(GdiContext& gdi, EmfRecord type, const ByteReader& r) const;
    bool PlayObject(GdiContext& gdi, EmfRecord type, const ByteReader& r) const;
    bool PlayClipOrPath(GdiContext& gdi, EmfRecord type, const ByteReader& r) const;
    bool PlayDrawing(GdiContext& gdi, EmfRecord type, const ByteReader& r) const;
    bool PlayBitmap(GdiContext& gdi, EmfRecord type, const ByteReader& r) const;
    bool PlayText(GdiContext& gdi, EmfRecord type, const ByteReader& r) const;

    QByteArrayView bytes_;
    MetafileLimits limits_;
    bool valid_ = false;
    QRectF bounds_; // device pixels
    QRectF frame_;
    QSizeF pixelsPerMm_;
    int handles_ = 0;
};
