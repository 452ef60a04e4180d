#include "metafile/RenderBudget.h"

#include <algorithm>

RenderBudget::RenderBudget(const MetafileLimits& limits) : limits_(limits) {
    clock_.start();
}

bool RenderBudget::Step() {
    if (spent_)
        return false;
    ++records_;
    // A single record's cost is bounded by the drawing cost model; the clock, read after
    // each, catches what the model does not foresee.
    if (records_ > limits_.maxRecords || clock_.elapsed() > limits_.maxMilliseconds)
        spent_ = true;
    return !spent_;
}

bool RenderBudget::Charge(double cost) {
    if (spent_)
        return false;
    if (cost_ + cost > limits_.maxDrawingCost) {
        spent_ = true;
        return false;
    }
    cost_ += cost;
    return true;
}

DibDecoder RenderBudget::Decoder() const {
    return DibDecoder(std::min(limits_.maxBitmapPixels, BitmapPixelsLeft()));
}

void RenderBudget::Took(const QImage& image) {
    if (image.isNull())
        return;
    const qint64 pixels = qint64(image.width()) * image.height();
    bitmapPixels_ += pixels;
    // Decoding costs some 4 ns a pixel (a few kilobytes of RLE make 16 M pixels).
    Charge(0.005 * double(pixels));
}
