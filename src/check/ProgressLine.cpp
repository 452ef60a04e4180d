#include "check/ProgressLine.h"

#include <unistd.h>

namespace {
constexpr qint64 kIntervalMs = 200;
}

ProgressLine::ProgressLine(std::FILE* stream)
    : stream_(stream), enabled_(::isatty(::fileno(stream)) == 1) {}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Update(qint64 done, qint64 total) {
    if (!enabled_ || (sinceLast_.isValid() && sinceLast_.elapsed() < kIntervalMs))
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
