#include "reading/DocumentSearch.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <algorithm>
#include <limits>

DocumentSearch::DocumentSearch(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { RunSlice(kSliceMilliseconds); });
}

void DocumentSearch::Start(const QTextDocument* document, const QString& needle) {
    Stop();
    document_ = document;
    needle_ = needle;
    match_ = TextMatch(needle);
    if (!document || needle.isEmpty()) {
        emit Progressed();
        return;
    }
    finished_ = false;
    // The first slice at once: a match near the start is shown with the keystroke.
    RunSlice(kSliceMilliseconds);
}

void DocumentSearch::Stop() {
    timer_.stop();
    document_ = nullptr;
    needle_.clear();
    matches_.clear();
    next_ = 0;
    finished_ = true;
}

void DocumentSearch::RunToEnd() {
    if (!finished_) {
        timer_.stop();
        RunSlice(std::numeric_limits<int>::max());
    }
}

int DocumentSearch::FirstAtOrAfter(int position) const {
    const auto found = std::lower_bound(matches_.begin(), matches_.end(), position);
    return found == matches_.end() ? -1 : int(found - matches_.begin());
}

void DocumentSearch::RunSlice(int milliseconds) {
    if (!document_) {
        // The document went away under the search: nothing more to find in it.
        Stop();
        emit Progressed();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const std::size_t before = matches_.size();
    QTextBlock block = document_->findBlock(next_);
    // Blocks are visited in position order, those inside tables included.
    while (block.isValid()) {
        const QString text = block.text();
        for (qsizetype at = match_.IndexIn(text); at >= 0;
             at = match_.IndexIn(text, at + match_.Length()))
            matches_.push_back(block.position() + int(at));
        block = block.next();
        if (clock.elapsed() >= milliseconds)
            break;
    }
    if (block.isValid()) {
        next_ = block.position();
        timer_.start();
        if (matches_.size() != before)
            emit Progressed();
        return;
    }
    finished_ = true;
    emit Progressed();
}
