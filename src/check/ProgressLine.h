#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <cstdio>

// A progress line on a terminal: rewritten in place a few times a second, erased at the
// end. It writes nothing when the stream is not a terminal.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* stream);
    ~ProgressLine();
    void Update(qint64 done, qint64 total);
    void Finish();

private:
    std::FILE* stream_;
    bool enabled_;
    bool shown_ = false;
    QElapsedTimer sinceLast_;
};
