#include "metafile/RenderBudget.h"

RenderBudget::RenderBudget(const MetafileLimits& limits)
    : maxRecords_(limits.maxRecords), maxMilliseconds_(limits.maxMilliseconds) {
    clock_.start();
}

bool RenderBudget::Step() {
    if (spent_)
        return false;
    ++records_;
    // A single record can cost much (a large bitmap, a long path): the clock is read after
    // each.
    if (records_ > maxRecords_ || clock_.elapsed() > maxMilliseconds_)
        spent_ = true;
    return !spent_;
}
