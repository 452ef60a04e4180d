#pragma once

#include "richtext/RtfPictureDecoder.h"
#include "richtext/RtfSink.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

class TextDocumentSink;

// Carries the reader's calls from the thread that reads a document to the one that builds
// it: the reader writes into it as into a sink, the builder replays the calls into a
// TextDocumentSink in the same order with the same arguments, so that the document comes out
// the same. Calls travel in batches, a bounded number of them waiting. Pictures are decoded on the
// reader's side, in their order, as TextDocumentSink would decode them, since the reader needs to
// know at once whether a picture is shown.
class RtfCallQueue : public RtfSink {
public:
    // The reader runs ahead of the builder; past this many batches waiting it waits in turn,
    // so that a document of a million short paragraphs is not held twice over.
    static constexpr size_t kMaxWaitingBatches = 16;

    explicit RtfCallQueue(size_t maxWaitingBatches = kMaxWaitingBatches);
    ~RtfCallQueue() override;

    // The reader's side.
    void SetDefaultFont(const RtfCharFormat& format) override;
    void SetDefaultTab(int twips) override;
    void TableContext(bool inTable) override;
    void Text(QStringView text, const RtfCharFormat& format) override;
    bool Picture(const RtfPicture& picture, const RtfCharFormat& format) override;
    void Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Cell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Row(const RtfRowFormat& row) override;
    void NestedCell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void NestedRow(const RtfRowFormat& row) override;
    void Finish(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    // The reading is over: it ended, or it failed with `failure` (rethrown on the other side).
    void Close(std::exception_ptr failure = nullptr);

    // The builder's side. Replays the next batch, waiting for it; false once every call has
    // been replayed. Rethrows the reader's failure.
    bool ReplayNext(TextDocumentSink& sink);
    // The builder gives up: the reader's next call ends the reading by an exception.
    void Cancel();
    // What the reader's calls throw after Cancel().
    struct Cancelled {};

private:
    enum class Kind {
        DefaultFont,
        DefaultTab,
        Context,
        Text,
        Picture,
        Paragraph,
        Cell,
        Row,
        NestedCell,
        NestedRow,
        Finish
    };
    struct Call {
        Kind kind;
        int value = 0;      // the twips, the table context, or an index into the batch's items
        int format = -1;    // an index into formats
        qsizetype from = 0; // Text: where its characters are in text
        qsizetype length = 0;
    };
    struct Batch {
        std::vector<Call> calls;
        QString text;
        std::vector<RtfCharFormat> formats;
        std::vector<RtfParaFormat> paras;
        std::vector<RtfRowFormat> rows;
        std::vector<RtfShownPicture> pictures;
    };

    void Push(Call call);
    int AddFormat(const RtfCharFormat& format);
    void AddParagraphCall(Kind kind, const RtfParaFormat& format, const RtfCharFormat& mark);
    void SendBatch();

    const size_t maxWaitingBatches_;
    Batch filling_; // the reader's own
    RtfPictureDecoder pictures_;
    std::atomic<bool> cancelled_{false};

    std::mutex mutex_;
    std::condition_variable ready_; // a batch is waiting, or the reading is over
    std::condition_variable room_;  // the reader may hand over another batch
    std::deque<Batch> batches_;     // filled and not yet replayed
    bool closed_ = false;
    std::exception_ptr failure_;
};
