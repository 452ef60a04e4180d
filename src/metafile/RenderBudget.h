#pragma once

#include "metafile/DibDecoder.h"
#include "metafile/MetafileRenderer.h"

#include <QElapsedTimer>
#include <QImage>
#include <algorithm>

// What one picture may spend: records played, the estimated cost of what they draw, the
// pixels of the bitmaps they decode, and the clock. Once a limit is reached it stays spent.
// The drawing cost is counted in the rasteriser's units (DrawingCost), so that the bound
// holds on a slow machine as on a fast one; the clock is the last guard.
class RenderBudget {
public:
    explicit RenderBudget(const MetafileLimits& limits);
    // One more record; false once the picture must stop.
    bool Step();
    bool Spent() const { return spent_; }
    int Records() const { return records_; }

    // What drawing a shape costs; false (and the budget spent) once the picture has drawn
    // its share.
    bool Charge(double cost);
    double Cost() const { return cost_; }

    // A decoder for the next bitmap: no larger than one bitmap may be nor than what is left
    // of the picture's share; Took charges what it gave.
    DibDecoder Decoder() const;
    void Took(const QImage& image);
    qint64 BitmapPixels() const { return bitmapPixels_; }
    qint64 BitmapPixelsLeft() const {
        return spent_ ? 0 : std::max<qint64>(0, limits_.maxPicturePixelsDecoded - bitmapPixels_);
    }

private:
    MetafileLimits limits_;
    int records_ = 0;
    double cost_ = 0;
    qint64 bitmapPixels_ = 0;
    bool spent_ = false;
    QElapsedTimer clock_;
};
