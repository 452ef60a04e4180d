#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <chrono>
#include <cstdio>

// A progress line on a terminal: rewritten in place a few times a second, erased at the
// end. It writes nothing when the stream is not a terminal.
class ProgressLine {
public:
    // At most one line per interval.
    explicit ProgressLine(std::FILE* stream,
                          std::chrono::milliseconds interval = std::chrono::milliseconds(200));
    ~ProgressLine();
    void Update(qint64 done, qint64 total);
    void Finish();

private:
    std::FILE* stream_;
    qint64 intervalMs_;
    bool enabled_;
    bool shown_ = false;
    QElapsedTimer sinceLast_;
};
