#include "metafile/RenderBudget.h"

RenderBudget::RenderBudget(const MetafileLimits& limits)
    : maxRecords_(limits.maxRecords), maxMilliseconds_(limits.maxMilliseconds) {
    clock_.start();
}

bool RenderBudget::Step() {
    if (spent_)
        return false;
    ++records_;
    // The clock is read every few records, so that it costs little beside the drawing.
    if (records_ > maxRecords_ || (records_ % 8 == 0 && clock_.elapsed() > maxMilliseconds_))
        spent_ = true;
    return !spent_;
}
