#pragma once

#include "metafile/MetafileRenderer.h"
#include "metafile/WmfRecord.h"

#include <QByteArrayView>
#include <QRectF>

class GdiContext;
class WmfParams;
class RenderBudget;

// Plays the records of a Windows metafile (with or without the placeable header) onto a
// device context whose window fills the picture.
class WmfPlayer {
public:
    WmfPlayer(QByteArrayView bytes, const MetafileLimits& limits);

    bool Valid() const { return recordsAt_ > 0; }
    // The placeable header's box in logical units and its units per inch, when it has one.
    bool HasPlaceableBox() const { return inch_ > 0; }
    QRectF PlaceableBox() const { return box_; }
    int UnitsPerInch() const { return inch_; }

    // False when the budget ran out before the end.
    bool Play(GdiContext& gdi, RenderBudget& budget) const;

private:
    void PlayRecord(GdiContext& gdi, WmfRecord function, QByteArrayView record) const;
    // One family of records each; false when the record is not of it.
    bool PlayState(GdiContext& gdi, WmfRecord function, const WmfParams& p) const;
    bool PlayObject(GdiContext& gdi, WmfRecord function, const WmfParams& p) const;
    bool PlayDrawing(GdiContext& gdi, WmfRecord function, const WmfParams& p) const;
    bool PlayBitmap(GdiContext& gdi, WmfRecord function, const WmfParams& p) const;
    bool PlayText(GdiContext& gdi, WmfRecord function, const WmfParams& p) const;

    QByteArrayView bytes_;
    MetafileLimits limits_;
    qsizetype recordsAt_ = 0;
    int objects_ = 0;
    QRectF box_;
    int inch_ = 0;
};
