#pragma once

#include "richtext/RtfPictureDecoder.h"
#include "richtext/RtfSink.h"
#include "richtext/TextFormatMapping.h"
#include "richtext/TextRun.h"
#include "richtext/TextTableBuilder.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;
class QTextTable;

// Builds a QTextDocument from what the RTF reader hands out: the paragraph flow (blocks,
// paragraph boxes, contextual space, the sharing of blocks past kOneBlockPerParagraphLimit,
// the cutting of long paragraphs) over a format mapping and a table builder. Pictures are
// added to the document as resources under internal names, so that showing them never loads
// anything.
class TextDocumentSink : public RtfSink {
public:
    static constexpr int kMaxColumns = TextTableBuilder::kMaxColumns;
    static constexpr size_t kMaxRowsPerTable = TextTableBuilder::kMaxRowsPerTable;
    // Past this many blocks, paragraphs that look alike share blocks, kParagraphsPerBlock at
    // most, each a line of its block: QTextDocument takes microseconds for each block.
    static constexpr int kOneBlockPerParagraphLimit = 20000;
    static constexpr int kParagraphsPerBlock = 32;
    static constexpr int kMaxNesting = TextTableBuilder::kMaxNesting;
    // Moving a paragraph into its box costs tens of microseconds; past this many the
    // paragraphs keep their text and formats but go without borders and shading.
    static constexpr int kMaxBoxedParagraphs = 5000;

    // Writes at `cursor`, inside the caller's edit block. `fallbackFamily` is used when
    // the document names no font.
    TextDocumentSink(QTextDocument& document, const QTextCursor& cursor,
                     const QString& fallbackFamily);

    static int PixelSize(int halfPoints) { return TextFormatMapping::PixelSize(halfPoints); }

    void SetDefaultFont(const RtfCharFormat& format) override;
    void SetDefaultTab(int twips) override;
    void TableContext(bool inTable) override;
    void Text(QStringView text, const RtfCharFormat& format) override;
    bool Picture(const RtfPicture& picture, const RtfCharFormat& format) override;
    // A picture already decoded (Picture() decodes and shows): true when it is shown.
    bool Show(const RtfShownPicture& picture, const RtfCharFormat& format);
    void Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Cell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Row(const RtfRowFormat& row) override;
    void NestedCell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void NestedRow(const RtfRowFormat& row) override;
    void Finish(const RtfParaFormat& format, const RtfCharFormat& mark) override;

private:
    // The block the cursor is in.
    struct CursorBlock {
        bool empty = true;             // it holds no text
        qsizetype chars = 0;           // the characters in it
        bool endHeld = false;          // the cursor is at the end of a paragraph not yet ended
        QTextBlockFormat format;       // its format
        QTextCharFormat lastChar;      // the format before the cursor
        QTextCharFormat heldSeparator; // the held paragraph end's, as a line of a shared block
        int count = 0;                 // blocks made so far
        int lines = 0;                 // paragraphs sharing it
    };
    // Text for the cursor's place, all of one format, inserted at once.
    struct PendingText {
        QString text;
        QTextCharFormat format;
    };
    // The paragraph box the last paragraph went into.
    struct Box {
        QTextTable* table = nullptr;
        RtfParaBox key;
        int count = 0; // paragraphs boxed so far
    };
    // The last paragraph of the flow, for \contextualspace.
    struct LastFlow {
        bool valid = false;
        int style = 0;
        bool contextual = false;
        QTextBlock block;
    };

    void Insert(const QString& text, const QTextCharFormat& format);
    void Write(const QString& text, const QTextCharFormat& format);
    void FlushText();
    qsizetype RunsLength() const; // the characters of the paragraph's runs
    void WriteRuns();
    void WriteCutRuns(qsizetype length);
    void StartParagraph(const QTextBlockFormat& block, const QTextCharFormat& blockChar);
    void EndHeldParagraph();
    void EnterTable();
    void CloseTable();
    void WriteParagraphText();
    void EndContextualParagraph(const RtfParaFormat& format, const RtfCharFormat& mark);
    void SyncWithCursor();
    // A picture among the document's resources, shown at width x height pixels.
    void InsertImage(const QImage& image, qreal width, qreal height, const RtfCharFormat& format);
    // An empty frame of width x height pixels in the picture's place.
    void InsertFrame(qreal width, qreal height, const RtfCharFormat& format);
    void EndBoxedParagraph(const RtfParaFormat& format, const RtfCharFormat& mark);

    TextFormatMapping formats_;
    TextTableBuilder tables_;
    QTextDocument& document_;
    QTextCursor cursor_;
    CursorBlock cursorBlock_;
    PendingText pending_;
    TextRuns runs_; // the paragraph's text so far
    bool inTable_ = false;
    Box box_;
    LastFlow lastFlow_;
    int paragraphStart_ = 0; // where the paragraph WriteParagraphText wrote begins
    int pictureCount_ = 0;
    RtfPictureDecoder pictures_;
};
