#include "check/ProgressLine.h"

#include <unistd.h>

ProgressLine::ProgressLine(std::FILE* stream, std::chrono::milliseconds interval)
    : stream_(stream), intervalMs_(interval.count()), enabled_(::isatty(::fileno(stream)) == 1) {}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Update(qint64 done, qint64 total) {
    if (!enabled_ || (sinceLast_.isValid() && sinceLast_.elapsed() < intervalMs_))
        return;
    sinceLast_.start();
    std::fprintf(stream_, "\rlabdesk-check: line %lld of %lld", static_cast<long long>(done),
                 static_cast<long long>(total));
    std::fflush(stream_);
    shown_ = true;
}

void ProgressLine::Finish() {
    if (!shown_)
        return;
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
    shown_ = false;
}
