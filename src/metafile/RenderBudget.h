#pragma once

#include "metafile/MetafileRenderer.h"

#include <QElapsedTimer>

// Counts the records played and watches the clock; once either limit is reached it stays
// spent.
class RenderBudget {
public:
    explicit RenderBudget(const MetafileLimits& limits);
    // One more record; false once the picture must stop.
    bool Step();
    bool Spent() const { return spent_; }
    int Records() const { return records_; }

private:
    int maxRecords_;
    int maxMilliseconds_;
    int records_ = 0;
    bool spent_ = false;
    QElapsedTimer clock_;
};
