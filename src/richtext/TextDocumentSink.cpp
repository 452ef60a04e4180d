#include "richtext/TextDocumentSink.h"

#include "richtext/BlockCuts.h"
#include "richtext/DocumentLimits.h"
#include "richtext/EmptyPictureFrame.h"
#include "richtext/TextFormatMapping.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

TextDocumentSink::TextDocumentSink(QTextDocument& document, const QTextCursor& cursor,
                                   const QString& fallbackFamily)
    : formats_(fallbackFamily), tables_(formats_), document_(document), cursor_(cursor) {
    SyncWithCursor();
}

void TextDocumentSink::SyncWithCursor() {
    cursorBlock_.format = cursor_.blockFormat();
    cursorBlock_.lastChar = cursor_.charFormat();
    cursorBlock_.endHeld = false;
    cursorBlock_.chars = cursor_.block().length() - 1;
    cursorBlock_.empty = cursorBlock_.chars == 0;
}

void TextDocumentSink::SetDefaultTab(int twips) {
    QTextOption option = document_.defaultTextOption();
    option.setTabStopDistance(TextFormatMapping::Pixels(twips));
    document_.setDefaultTextOption(option);
}

void TextDocumentSink::SetDefaultFont(const RtfCharFormat& format) {
    document_.setDefaultFont(formats_.DefaultFont(format));
}

// Every paragraph's runs are gathered until its end, in a table or not: QTextDocument spends
// microseconds on each insertion, and a paragraph's end decides where its text goes.
void TextDocumentSink::Insert(const QString& text, const QTextCharFormat& format) {
    if (!runs_.empty() && runs_.back().format == format)
        runs_.back().text += text;
    else
        runs_.push_back({text, format});
}

namespace {

// The character format a block or a line end takes from the character before it: never an
// object's (a line separator in a picture's format would show as the picture).
QTextCharFormat WithoutObject(const QTextCharFormat& format) {
    if (format.objectType() == QTextFormat::NoObject)
        return format;
    QTextCharFormat plain = format;
    plain.clearProperty(QTextFormat::ObjectType);
    return plain;
}

// A block whose lines all look alike whether they are separate blocks or lines of one:
// nothing above or below it and no first-line indent or page break of its own. (Qt neither
// justifies a line that a line separator ends.)
bool LinesLookLikeBlocks(const QTextBlockFormat& format) {
    return format.topMargin() == 0 && format.bottomMargin() == 0 && format.textIndent() == 0 &&
           format.pageBreakPolicy() == QTextFormat::PageBreak_Auto;
}

} // namespace

// Text of one format goes in at once, across the lines of a block too.
void TextDocumentSink::Write(const QString& text, const QTextCharFormat& format) {
    if (!pending_.text.isEmpty() && !(format == pending_.format))
        FlushText();
    if (pending_.text.isEmpty())
        pending_.format = format;
    pending_.text += text;
    cursorBlock_.chars += text.size();
}

void TextDocumentSink::FlushText() {
    if (pending_.text.isEmpty())
        return;
    cursor_.insertText(pending_.text, pending_.format);
    pending_.text.clear();
}

qsizetype TextDocumentSink::RunsLength() const {
    qsizetype length = 0;
    for (const TextRun& run : runs_)
        length += run.text.size();
    return length;
}

// The paragraph's runs go into the cursor's block, which may hold text already: that of a
// paragraph whose end a stray row end swallowed, or the lines of alike paragraphs.
void TextDocumentSink::WriteRuns() {
    const qsizetype length = RunsLength();
    if (cursorBlock_.chars + length > kDocumentMaxBlockChars) {
        WriteCutRuns(length);
        return;
    }
    for (const TextRun& run : runs_) {
        Write(run.text, run.format);
        cursorBlock_.lastChar = run.format;
        cursorBlock_.empty = false;
    }
    runs_.clear();
}

// A paragraph longer than the block bound goes into several blocks, cut where PlanBlockCuts
// says. The pieces keep the paragraph's look: its space above and first-line indent on the
// first, its space below on the last.
void TextDocumentSink::WriteCutRuns(qsizetype length) {
    QString text;
    text.reserve(length);
    for (const TextRun& run : runs_)
        text += run.text;
    const std::vector<BlockCutPoint> cuts =
        PlanBlockCuts(text, kDocumentMaxBlockChars - cursorBlock_.chars);
    const QTextBlockFormat whole = cursorBlock_.format;
    if (whole.bottomMargin() != 0) {
        QTextBlockFormat first = whole;
        first.setBottomMargin(0);
        cursor_.setBlockFormat(first);
    }
    QTextBlockFormat lineEnd = whole; // a piece after a line end of the text
    lineEnd.setTopMargin(0);
    lineEnd.setTextIndent(0);
    lineEnd.setBottomMargin(0);
    lineEnd.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    QTextBlockFormat continuation = lineEnd;
    continuation.setProperty(kCutContinuationProperty, true);

    size_t next = 0;  // the next cut
    qsizetype at = 0; // where the run starts in text
    for (const TextRun& run : runs_) {
        qsizetype from = 0;
        while (next < cuts.size() && cuts[next].at < at + run.text.size()) {
            const qsizetype cut = cuts[next].at - at;
            const bool atLineEnd = cuts[next].kind == BlockCutPoint::Kind::LineEnd;
            if (cut > from) {
                Write(run.text.mid(from, cut - from), run.format);
                cursorBlock_.lastChar = run.format;
            }
            cursorBlock_.lastChar = WithoutObject(cursorBlock_.lastChar);
            FlushText();
            ++next;
            cursorBlock_.format = atLineEnd ? lineEnd : continuation;
            if (next == cuts.size())
                cursorBlock_.format.setBottomMargin(whole.bottomMargin());
            cursor_.insertBlock(cursorBlock_.format, cursorBlock_.lastChar);
            cursorBlock_.chars = 0;
            ++cursorBlock_.count;
            from = atLineEnd ? cut + 1 : cut; // a line end's separator is the block's end
        }
        if (from < run.text.size()) {
            Write(from == 0 ? run.text : run.text.mid(from), run.format);
            cursorBlock_.lastChar = run.format;
        }
        at += run.text.size();
    }
    cursorBlock_.empty = false;
    runs_.clear();
}

void TextDocumentSink::EndHeldParagraph() {
    if (!cursorBlock_.endHeld)
        return;
    FlushText();
    cursorBlock_.lastChar = WithoutObject(cursorBlock_.lastChar);
    cursor_.insertBlock(cursorBlock_.format, cursorBlock_.lastChar);
    cursorBlock_.chars = 0;
    ++cursorBlock_.count;
    cursorBlock_.endHeld = false;
    cursorBlock_.empty = true;
}

void TextDocumentSink::EnterTable() {
    if (inTable_)
        return;
    // Text before the table that no paragraph end closed stays a block of its own.
    if (!runs_.empty()) {
        EndHeldParagraph();
        WriteRuns();
        FlushText();
    }
    inTable_ = true;
}

void TextDocumentSink::TableContext(bool inTable) {
    box_.table = nullptr;
    lastFlow_.valid = false;
    if (inTable == inTable_)
        return;
    if (inTable) {
        EnterTable();
        return;
    }
    CloseTable();
}

void TextDocumentSink::Text(QStringView text, const RtfCharFormat& format) {
    Insert(text.toString(), formats_.Char(format));
}

bool TextDocumentSink::Picture(const RtfPicture& picture, const RtfCharFormat& format) {
    return Show(pictures_.Decode(picture), format);
}

bool TextDocumentSink::Show(const RtfShownPicture& picture, const RtfCharFormat& format) {
    switch (picture.kind) {
    case RtfShownPicture::Kind::None:
        return false;
    case RtfShownPicture::Kind::Frame:
        InsertFrame(picture.width, picture.height, format);
        return true;
    case RtfShownPicture::Kind::Image:
        InsertImage(picture.image, picture.width, picture.height, format);
        return true;
    }
    return false;
}

void TextDocumentSink::InsertFrame(qreal width, qreal height, const RtfCharFormat& format) {
    // Drawn by a handler that whoever shows the document registers: registering here
    // would make the document's layout, and a large document would be laid out whole.
    Insert(QString(QChar::ObjectReplacementCharacter),
           EmptyPictureFrame::Format(width, height, formats_.Char(format)));
}

void TextDocumentSink::InsertImage(const QImage& image, qreal width, qreal height,
                                   const RtfCharFormat& format) {
    // An internal scheme with the image already in place: QTextDocument finds it among
    // its resources and never asks loadResource() (which could read a file) for it.
    const QString name = QStringLiteral("labdesk-rtf-image:%1").arg(++pictureCount_);
    document_.addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    QTextImageFormat f;
    f.merge(formats_.Char(format));
    f.setObjectType(QTextFormat::ImageObject);
    f.setName(name);
    f.setWidth(width);
    f.setHeight(height);
    Insert(QString(QChar::ObjectReplacementCharacter), f);
}

void TextDocumentSink::Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    if (inTable_) {
        tables_.Paragraph(runs_, format, mark);
        return;
    }
    if (!format.box.IsEmpty() && box_.count < kMaxBoxedParagraphs) {
        WriteParagraphText();
        EndBoxedParagraph(format, mark);
        SyncWithCursor();
        return;
    }
    box_.table = nullptr;
    if (format.contextualSpace ||
        (lastFlow_.contextual && lastFlow_.valid && lastFlow_.style == format.style)) {
        WriteParagraphText();
        EndContextualParagraph(format, mark);
        SyncWithCursor();
        return;
    }
    lastFlow_.valid = true;
    lastFlow_.style = format.style;
    lastFlow_.contextual = false;
    const QTextBlockFormat& block = formats_.Block(format);
    const QTextCharFormat& markFormat = formats_.Char(mark);
    const bool empty = runs_.empty();
    if (cursorBlock_.endHeld && cursorBlock_.count >= kOneBlockPerParagraphLimit &&
        cursorBlock_.lines < kParagraphsPerBlock && block == cursorBlock_.format &&
        LinesLookLikeBlocks(block) &&
        cursorBlock_.chars + 1 + RunsLength() <= kDocumentMaxBlockChars) {
        // Past kOneBlockPerParagraphLimit blocks, paragraphs of one look share a block, each a
        // line of it ended by a line separator: the same lines and the same text to copy.
        Write(QString(QChar::LineSeparator), cursorBlock_.heldSeparator);
        cursorBlock_.endHeld = false;
        ++cursorBlock_.lines;
    } else {
        StartParagraph(block, empty ? markFormat : cursorBlock_.lastChar);
        cursorBlock_.lines = 1;
    }
    WriteRuns();
    // The paragraph's end comes with the next paragraph, which decides its kind. An empty
    // paragraph is as high as its mark; a line end takes the format of the text before it.
    cursorBlock_.heldSeparator = empty ? markFormat : WithoutObject(cursorBlock_.lastChar);
    cursorBlock_.lastChar = cursorBlock_.heldSeparator;
    cursorBlock_.endHeld = true;
}

// The paragraph's text in the flow, after the end of the one before, as the boxes and
// contextual space expect it: the cursor at its end, in its block.
void TextDocumentSink::WriteParagraphText() {
    EndHeldParagraph();
    FlushText();
    paragraphStart_ = cursor_.block().position();
    WriteRuns();
    FlushText();
}

// \contextualspace: the space between two paragraphs of one style goes. Such paragraphs keep
// a block each, ended at once, as the next one may take space from them.
void TextDocumentSink::EndContextualParagraph(const RtfParaFormat& format,
                                              const RtfCharFormat& mark) {
    const bool join = lastFlow_.valid && lastFlow_.style == format.style;
    QTextBlockFormat joined = formats_.Block(format);
    if (join && format.contextualSpace)
        joined.setTopMargin(0);
    cursor_.setBlockFormat(joined);
    if (join && lastFlow_.contextual) {
        QTextCursor previous(lastFlow_.block);
        QTextBlockFormat f = previous.blockFormat();
        f.setBottomMargin(0);
        previous.setBlockFormat(f);
    }
    if (cursorBlock_.empty)
        cursor_.setBlockCharFormat(formats_.Char(mark));
    cursor_.insertBlock();
    cursorBlock_.chars = 0;
    cursorBlock_.empty = true;
    lastFlow_.valid = true;
    lastFlow_.style = format.style;
    lastFlow_.contextual = format.contextualSpace;
    if (lastFlow_.contextual)
        lastFlow_.block = cursor_.block().previous();
}

// Puts the cursor in a block of the given format for the next paragraph's text: a new block
// after a held paragraph end, else the block the cursor is in.
void TextDocumentSink::StartParagraph(const QTextBlockFormat& block,
                                      const QTextCharFormat& blockChar) {
    FlushText();
    if (cursorBlock_.endHeld) {
        cursorBlock_.lastChar = WithoutObject(blockChar);
        cursor_.insertBlock(block, cursorBlock_.lastChar);
        cursorBlock_.chars = 0;
        cursorBlock_.format = block;
        ++cursorBlock_.count;
        cursorBlock_.endHeld = false;
        cursorBlock_.empty = true;
        return;
    }
    if (!(block == cursorBlock_.format)) {
        cursor_.setBlockFormat(block);
        cursorBlock_.format = block;
    }
    if (cursorBlock_.empty && runs_.empty()) {
        cursor_.setBlockCharFormat(blockChar);
        cursorBlock_.lastChar = blockChar;
    }
}

void TextDocumentSink::EndBoxedParagraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    // The paragraph's text is already in the flow: it moves into the box, which the
    // paragraphs before it with the same borders and shading opened.
    lastFlow_.valid = false;
    ++box_.count;
    // A paragraph cut into several blocks moves whole, from its first block on.
    QTextCursor content = cursor_;
    content.setPosition(paragraphStart_, QTextCursor::KeepAnchor);
    const bool cut = content.block() != cursor_.block();
    const QTextBlockFormat first = content.block().blockFormat();
    const QTextDocumentFragment fragment = content.selection();
    content.removeSelectedText();
    if (cut) // the block left in the flow keeps the last piece's cut mark otherwise
        content.setBlockFormat(first);
    QTextCursor at;
    RtfParaFormat inner = format;
    inner.leftIndent = 0;
    inner.rightIndent = 0;
    inner.box = RtfParaBox{};
    if (box_.table && format.box == box_.key) {
        at = box_.table->cellAt(0, 0).lastCursorPosition();
        at.insertBlock();
    } else {
        inner.spaceBefore = 0;
        box_.table = cursor_.insertTable(1, 1, TextFormatMapping::BoxTable(format));
        box_.key = format.box;
        QTextTableCell cell = box_.table->cellAt(0, 0);
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        TextFormatMapping::ApplyBox(cellFormat, format.box);
        cell.setFormat(cellFormat);
        at = box_.table->cellAt(0, 0).firstCursorPosition();
    }
    const int from = at.position();
    if (!fragment.isEmpty())
        at.insertFragment(fragment);
    if (cut) {
        // The pieces keep their cut marks; each takes the box's inner format as a piece.
        QTextBlockFormat whole = formats_.Block(inner);
        for (QTextBlock b = at.document()->findBlock(from); b.isValid(); b = b.next()) {
            QTextBlockFormat piece = whole;
            if (b != at.block())
                piece.setBottomMargin(0);
            if (IsCutContinuation(b)) {
                piece.setTopMargin(0);
                piece.setTextIndent(0);
                piece.setProperty(kCutContinuationProperty, true);
            }
            QTextCursor(b).setBlockFormat(piece);
            if (b == at.block())
                break;
        }
    } else {
        at.setBlockFormat(formats_.Block(inner));
    }
    // A cell's first block keeps its mark format where the cell keeps its own: merged.
    if (cursorBlock_.empty)
        at.mergeBlockCharFormat(formats_.Char(mark));
    cursor_ = box_.table->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    cursorBlock_.empty = true;
    cursorBlock_.chars = 0;
}

void TextDocumentSink::Cell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    EnterTable();
    RtfParaFormat outer = format;
    outer.tableDepth = 1;
    tables_.Cell(runs_, outer, mark);
}

void TextDocumentSink::NestedCell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    EnterTable();
    RtfParaFormat inner = format;
    inner.tableDepth = std::max(2, format.tableDepth);
    tables_.Cell(runs_, inner, mark);
}

void TextDocumentSink::Row(const RtfRowFormat& row) {
    EnterTable();
    tables_.Row(runs_, row, 1);
}

void TextDocumentSink::NestedRow(const RtfRowFormat& row) {
    EnterTable();
    tables_.Row(runs_, row, 2);
}

void TextDocumentSink::Finish(const RtfParaFormat& format, const RtfCharFormat& mark) {
    if (inTable_) {
        if (!runs_.empty())
            tables_.Paragraph(runs_, format, mark);
        CloseTable();
    }
    if (!format.box.IsEmpty() && !(runs_.empty() && (cursorBlock_.endHeld || cursorBlock_.empty)) &&
        box_.count < kMaxBoxedParagraphs) {
        WriteParagraphText();
        EndBoxedParagraph(format, mark);
        SyncWithCursor();
        return;
    }
    RtfParaFormat flow = format;
    flow.box = RtfParaBox{};
    // The last paragraph never shares a block with the one before.
    const bool empty = runs_.empty() && (cursorBlock_.endHeld || cursorBlock_.empty);
    StartParagraph(formats_.Block(flow), empty ? formats_.Char(mark) : cursorBlock_.lastChar);
    WriteRuns();
    FlushText();
}

void TextDocumentSink::CloseTable() {
    inTable_ = false;
    if (!tables_.End(runs_))
        return;
    EndHeldParagraph();
    FlushText();
    if (!cursorBlock_.empty) {
        cursor_.insertBlock();
        cursorBlock_.chars = 0;
    }
    tables_.InsertInto(cursor_);
    SyncWithCursor();
}
