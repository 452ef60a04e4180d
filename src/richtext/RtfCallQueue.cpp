#include "richtext/RtfCallQueue.h"

#include "richtext/TextDocumentSink.h"

#include <algorithm>

namespace {

// A batch goes across when it holds this many calls or characters: few enough for the
// builder to start early, enough to keep the handing over rare.
constexpr size_t kBatchCalls = 2048;
constexpr qsizetype kBatchCharacters = 131072;

} // namespace

RtfCallQueue::RtfCallQueue(size_t maxWaitingBatches)
    : maxWaitingBatches_(std::max<size_t>(1, maxWaitingBatches)) {}

RtfCallQueue::~RtfCallQueue() = default;

void RtfCallQueue::Push(Call call) {
    filling_.calls.push_back(call);
    if (filling_.calls.size() >= kBatchCalls || filling_.text.size() >= kBatchCharacters)
        SendBatch();
}

int RtfCallQueue::AddFormat(const RtfCharFormat& format) {
    if (cancelled_.load(std::memory_order_relaxed))
        throw Cancelled{};
    // Runs of one format follow each other: a repeated format is kept once.
    if (filling_.formats.empty() || filling_.formats.back() != format)
        filling_.formats.push_back(format);
    return int(filling_.formats.size() - 1);
}

void RtfCallQueue::SendBatch() {
    if (filling_.calls.empty())
        return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock,
                   [this] { return batches_.size() < maxWaitingBatches_ || cancelled_.load(); });
        if (cancelled_.load())
            throw Cancelled{};
        batches_.push_back(std::move(filling_));
    }
    ready_.notify_one();
    filling_ = Batch{};
}

void RtfCallQueue::SetDefaultFont(const RtfCharFormat& format) {
    Push({Kind::DefaultFont, 0, AddFormat(format)});
}

void RtfCallQueue::SetDefaultTab(int twips) {
    Push({Kind::DefaultTab, twips});
}

void RtfCallQueue::TableContext(bool inTable) {
    Push({Kind::Context, inTable ? 1 : 0});
}

void RtfCallQueue::Text(QStringView text, const RtfCharFormat& format) {
    const int f = AddFormat(format);
    const qsizetype from = filling_.text.size();
    filling_.text.append(text);
    Push({Kind::Text, 0, f, from, text.size()});
}

bool RtfCallQueue::Picture(const RtfPicture& picture, const RtfCharFormat& format) {
    const int f = AddFormat(format);
    filling_.pictures.push_back(pictures_.Decode(picture));
    const bool shown = filling_.pictures.back().kind != RtfShownPicture::Kind::None;
    Push({Kind::Picture, int(filling_.pictures.size() - 1), f});
    return shown;
}

void RtfCallQueue::AddParagraphCall(Kind kind, const RtfParaFormat& format,
                                    const RtfCharFormat& mark) {
    const int f = AddFormat(mark);
    if (filling_.paras.empty() || !(filling_.paras.back() == format))
        filling_.paras.push_back(format);
    Push({kind, int(filling_.paras.size() - 1), f});
}

void RtfCallQueue::Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    AddParagraphCall(Kind::Paragraph, format, mark);
}

void RtfCallQueue::Cell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    AddParagraphCall(Kind::Cell, format, mark);
}

void RtfCallQueue::NestedCell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    AddParagraphCall(Kind::NestedCell, format, mark);
}

void RtfCallQueue::Finish(const RtfParaFormat& format, const RtfCharFormat& mark) {
    AddParagraphCall(Kind::Finish, format, mark);
}

void RtfCallQueue::Row(const RtfRowFormat& row) {
    filling_.rows.push_back(row);
    Push({Kind::Row, int(filling_.rows.size() - 1)});
}

void RtfCallQueue::NestedRow(const RtfRowFormat& row) {
    filling_.rows.push_back(row);
    Push({Kind::NestedRow, int(filling_.rows.size() - 1)});
}

void RtfCallQueue::Close(std::exception_ptr failure) {
    if (!failure) {
        try {
            SendBatch();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        failure_ = failure;
    }
    ready_.notify_one();
}

void RtfCallQueue::Cancel() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
    }
    room_.notify_one();
}

bool RtfCallQueue::ReplayNext(TextDocumentSink& sink) {
    Batch batch;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !batches_.empty() || closed_; });
        if (failure_)
            std::rethrow_exception(failure_);
        if (batches_.empty())
            return false;
        batch = std::move(batches_.front());
        batches_.pop_front();
    }
    room_.notify_one();
    for (const Call& c : batch.calls) {
        const RtfCharFormat* format = c.format >= 0 ? &batch.formats[size_t(c.format)] : nullptr;
        switch (c.kind) {
        case Kind::DefaultFont:
            sink.SetDefaultFont(*format);
            break;
        case Kind::DefaultTab:
            sink.SetDefaultTab(c.value);
            break;
        case Kind::Context:
            sink.TableContext(c.value != 0);
            break;
        case Kind::Text:
            sink.Text(QStringView(batch.text).sliced(c.from, c.length), *format);
            break;
        case Kind::Picture:
            sink.Show(batch.pictures[size_t(c.value)], *format);
            break;
        case Kind::Paragraph:
            sink.Paragraph(batch.paras[size_t(c.value)], *format);
            break;
        case Kind::Cell:
            sink.Cell(batch.paras[size_t(c.value)], *format);
            break;
        case Kind::NestedCell:
            sink.NestedCell(batch.paras[size_t(c.value)], *format);
            break;
        case Kind::Finish:
            sink.Finish(batch.paras[size_t(c.value)], *format);
            break;
        case Kind::Row:
            sink.Row(batch.rows[size_t(c.value)]);
            break;
        case Kind::NestedRow:
            sink.NestedRow(batch.rows[size_t(c.value)]);
            break;
        }
    }
    return true;
}
