#include "reading/DocumentSearch.h"

#include "richtext/BlockCuts.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <algorithm>
#include <limits>

DocumentSearch::DocumentSearch(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { RunSlice(slice_); });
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
    RunSlice(slice_);
}

void DocumentSearch::Stop() {
    timer_.stop();
    document_ = nullptr;
    needle_.clear();
    matches_.clear();
    ends_.clear();
    carry_.clear();
    carryPositions_.clear();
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
        QString text = block.text();
        qsizetype carried = 0;
        if (IsCutContinuation(block) && !carry_.isEmpty()) {
            text.prepend(carry_);
            carried = carry_.size();
        }
        const int start = block.position();
        const auto position = [&](qsizetype i) {
            return i < carried ? carryPositions_[size_t(i)] : start + int(i - carried);
        };
        const qsizetype length = match_.Length();
        for (qsizetype at = match_.IndexIn(text); at >= 0;) {
            // Wholly in the carried text it was found with the block before; one that overlaps
            // the match before is none, but the next may start inside it.
            if (at + length <= carried || (!ends_.empty() && position(at) < ends_.back())) {
                at = match_.IndexIn(text, at + 1);
                continue;
            }
            matches_.push_back(position(at));
            ends_.push_back(position(at + length - 1) + 1);
            at = match_.IndexIn(text, at + length);
        }
        const qsizetype keep = std::min(length - 1, text.size());
        std::vector<int> positions;
        for (qsizetype i = text.size() - keep; i < text.size(); ++i)
            positions.push_back(position(i));
        carry_ = text.right(keep);
        carryPositions_ = std::move(positions);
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
