#include "richtext/TextDocumentSink.h"

#include "richtext/BlockCuts.h"
#include "richtext/DocumentLimits.h"
#include "richtext/EmptyPictureFrame.h"
#include "richtext/RtfTablePlacement.h"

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

namespace {

constexpr int kCharCacheSize = 16;
constexpr size_t kCellCacheSize = 32;
// Merging cells re-indexes the whole table each time; past this many merges a table keeps
// its rows' cells side by side instead.
constexpr int kMaxMergesPerTable = 2000;

qreal Pixels(int twips) {
    return twips / 15.0;
}

QTextFrameFormat::BorderStyle BorderStyleOf(const RtfBorder& border) {
    if (!border.present)
        return QTextFrameFormat::BorderStyle_None;
    switch (border.style) {
    case RtfBorder::Style::Single:
    case RtfBorder::Style::Thick:
        break;
    case RtfBorder::Style::Double:
        return QTextFrameFormat::BorderStyle_Double;
    case RtfBorder::Style::Dotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case RtfBorder::Style::Dashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    case RtfBorder::Style::DotDash:
        return QTextFrameFormat::BorderStyle_DotDash;
    case RtfBorder::Style::DotDotDash:
        return QTextFrameFormat::BorderStyle_DotDotDash;
    case RtfBorder::Style::Inset:
        return QTextFrameFormat::BorderStyle_Inset;
    case RtfBorder::Style::Outset:
        return QTextFrameFormat::BorderStyle_Outset;
    case RtfBorder::Style::Ridge:
        return QTextFrameFormat::BorderStyle_Ridge;
    case RtfBorder::Style::Groove:
        return QTextFrameFormat::BorderStyle_Groove;
    }
    return QTextFrameFormat::BorderStyle_Solid;
}

// A double line needs room for two lines and the gap between them.
qreal BorderWidthOf(const RtfBorder& border) {
    const qreal width = std::max(1.0, border.width / 15.0);
    return border.style == RtfBorder::Style::Double ? std::max(3.0, width * 3) : width;
}

void ApplyBorders(QTextTableCellFormat& format, const RtfCellDef& def) {
    auto one = [](const RtfBorder& b, auto setWidth, auto setStyle, auto setBrush) {
        if (!b.present)
            return;
        setWidth(BorderWidthOf(b));
        setStyle(BorderStyleOf(b));
        setBrush(QBrush(b.hasColor ? QColor::fromRgb(b.color) : QColor(Qt::black)));
    };
    one(
        def.top, [&](qreal w) { format.setTopBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setTopBorderStyle(s); },
        [&](const QBrush& b) { format.setTopBorderBrush(b); });
    one(
        def.left, [&](qreal w) { format.setLeftBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setLeftBorderStyle(s); },
        [&](const QBrush& b) { format.setLeftBorderBrush(b); });
    one(
        def.bottom, [&](qreal w) { format.setBottomBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setBottomBorderStyle(s); },
        [&](const QBrush& b) { format.setBottomBorderBrush(b); });
    one(
        def.right, [&](qreal w) { format.setRightBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setRightBorderStyle(s); },
        [&](const QBrush& b) { format.setRightBorderBrush(b); });
}

// A cell's own format: its borders, shading and alignment, and the row's gap as padding at
// the sides only (RTF cells have none above and below their text). It starts as a new cell's
// format does, the spans included (the cell's own replace them when it is set).
QTextTableCellFormat CellFormat(const RtfCellDef& def, qreal gap) {
    QTextTableCellFormat format;
    format.setTableCellColumnSpan(1);
    format.setTableCellRowSpan(1);
    format.setLeftPadding(gap);
    format.setRightPadding(gap);
    format.setTopPadding(0);
    format.setBottomPadding(0);
    ApplyBorders(format, def);
    if (def.hasShading)
        format.setBackground(QBrush(QColor::fromRgb(def.shading)));
    switch (def.align) {
    case RtfCellDef::VerticalAlign::Top:
        break;
    case RtfCellDef::VerticalAlign::Center:
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        break;
    case RtfCellDef::VerticalAlign::Bottom:
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
        break;
    }
    return format;
}

// The one-cell table that draws a paragraph box: the paragraphs' indents become its margins,
// each border's \brsp the padding on its side.
QTextTableFormat BoxTableFormat(const RtfParaFormat& format) {
    QTextTableFormat f;
    f.setBorder(0);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    f.setCellPadding(0);
    f.setMargin(0);
    f.setTopMargin(Pixels(format.spaceBefore)); // the first paragraph's space is outside
    f.setLeftMargin(std::max(0.0, Pixels(format.leftIndent)));
    f.setRightMargin(std::max(0.0, Pixels(format.rightIndent)));
    f.setWidth(format.box.width > 0
                   ? QTextLength(QTextLength::FixedLength, Pixels(format.box.width))
                   : QTextLength(QTextLength::PercentageLength, 100));
    return f;
}

void ApplyBoxCell(QTextTableCell cell, const RtfParaBox& box) {
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    RtfCellDef def;
    def.top = box.top;
    def.left = box.left;
    def.bottom = box.bottom;
    def.right = box.right;
    ApplyBorders(format, def);
    auto padding = [](const RtfBorder& b) {
        return b.present ? std::max(1.0, Pixels(b.space)) : 0;
    };
    format.setTopPadding(padding(box.top));
    format.setLeftPadding(padding(box.left));
    format.setBottomPadding(padding(box.bottom));
    format.setRightPadding(padding(box.right));
    if (box.hasShading)
        format.setBackground(QBrush(QColor::fromRgb(box.shading)));
    cell.setFormat(format);
}

} // namespace

TextDocumentSink::TextDocumentSink(QTextDocument& document, const QTextCursor& cursor,
                                   const QString& fallbackFamily)
    : document_(document), cursor_(cursor), fallbackFamily_(fallbackFamily) {
    SyncWithCursor();
}

void TextDocumentSink::SyncWithCursor() {
    blockShown_ = cursor_.blockFormat();
    lastChar_ = cursor_.charFormat();
    endHeld_ = false;
    blockChars_ = cursor_.block().length() - 1;
    blockEmpty_ = blockChars_ == 0;
}

void TextDocumentSink::SetDefaultTab(int twips) {
    QTextOption option = document_.defaultTextOption();
    option.setTabStopDistance(Pixels(twips));
    document_.setDefaultTextOption(option);
}

void TextDocumentSink::SetDefaultFont(const RtfCharFormat& format) {
    QFont font(format.family.isEmpty() ? fallbackFamily_ : format.family);
    font.setStyleHint(format.hint);
    font.setPixelSize(PixelSize(format.halfPoints));
    document_.setDefaultFont(font);
}

const QTextCharFormat& TextDocumentSink::CharFormat(const RtfCharFormat& format) {
    for (const auto& entry : charCache_)
        if (entry.first == format)
            return entry.second;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{format.family.isEmpty() ? fallbackFamily_ : format.family});
    f.setFontStyleHint(format.hint);
    f.setProperty(QTextFormat::FontPixelSize, PixelSize(format.halfPoints));
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.italic);
    f.setFontUnderline(format.underline);
    f.setFontStrikeOut(format.strike);
    switch (format.vertical) {
    case RtfCharFormat::VerticalAlign::Normal:
        break;
    case RtfCharFormat::VerticalAlign::Super:
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        break;
    case RtfCharFormat::VerticalAlign::Sub:
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        break;
    }
    if (format.hasForeground)
        f.setForeground(QBrush(QColor::fromRgb(format.foreground)));
    if (format.hasBackground)
        f.setBackground(QBrush(QColor::fromRgb(format.background)));
    if (charCache_.size() < kCharCacheSize) {
        charCache_.emplace_back(format, f);
        return charCache_.back().second;
    }
    auto& slot = charCache_[charCacheNext_];
    charCacheNext_ = (charCacheNext_ + 1) % kCharCacheSize;
    slot = {format, f};
    return slot.second;
}

const QTextBlockFormat& TextDocumentSink::BlockFormat(const RtfParaFormat& format) {
    if (blockCacheValid_ && format == blockKey_)
        return block_;
    QTextBlockFormat b;
    switch (format.align) {
    case RtfParaFormat::Align::Left:
        b.setAlignment(Qt::AlignLeft);
        break;
    case RtfParaFormat::Align::Center:
        b.setAlignment(Qt::AlignHCenter);
        break;
    case RtfParaFormat::Align::Right:
        b.setAlignment(Qt::AlignRight);
        break;
    case RtfParaFormat::Align::Justify:
        b.setAlignment(Qt::AlignJustify);
        break;
    }
    // A first line that would hang left of the text area (\li0\fi-360) starts at its edge.
    const int left = std::max(0, format.leftIndent);
    const int start = std::max(0, left + format.firstIndent);
    b.setLeftMargin(Pixels(left));
    b.setRightMargin(std::max(0.0, Pixels(format.rightIndent)));
    b.setTextIndent(Pixels(start - left));
    b.setTopMargin(Pixels(format.spaceBefore));
    b.setBottomMargin(Pixels(format.spaceAfter));
    if (format.lineSpacing != 0) {
        if (format.lineMultiple && format.lineSpacing > 0)
            b.setLineHeight(format.lineSpacing * 100.0 / 240.0,
                            QTextBlockFormat::ProportionalHeight);
        else if (format.lineSpacing > 0)
            b.setLineHeight(Pixels(format.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            b.setLineHeight(Pixels(-format.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    // RTF measures tab stops from the margin; Qt from where the line starts, which for the
    // first line is the left indent plus the first-line indent. A hanging first line
    // (\fi < 0) tabs to the left indent when no stop comes before it, as list items do.
    QList<QTextOption::Tab> tabs;
    bool hangingStop = start < left;
    for (const RtfTabStop& t : format.tabs) {
        if (t.position <= start)
            continue;
        if (t.position <= format.leftIndent)
            hangingStop = false;
        QTextOption::TabType type = QTextOption::LeftTab;
        QChar delimiter;
        switch (t.kind) {
        case RtfTabStop::Kind::Left:
            break;
        case RtfTabStop::Kind::Center:
            type = QTextOption::CenterTab;
            break;
        case RtfTabStop::Kind::Right:
            type = QTextOption::RightTab;
            break;
        case RtfTabStop::Kind::Decimal:
            type = QTextOption::DelimiterTab;
            delimiter = QLatin1Char(',');
            break;
        }
        tabs.append(QTextOption::Tab(Pixels(t.position - start), type, delimiter));
    }
    if (hangingStop)
        tabs.prepend(QTextOption::Tab(Pixels(left - start), QTextOption::LeftTab));
    std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& x, const QTextOption::Tab& y) {
        return x.position < y.position;
    });
    if (!tabs.isEmpty())
        b.setTabPositions(tabs);
    if (format.pageBreakBefore)
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    blockKey_ = format;
    block_ = b;
    blockCacheValid_ = true;
    return block_;
}

// Every paragraph's runs are gathered until its end, in a table or not: QTextDocument spends
// microseconds on each insertion, and a paragraph's end decides where its text goes.
void TextDocumentSink::Insert(const QString& text, const QTextCharFormat& format) {
    if (!para_.runs.empty() && para_.runs.back().format == format)
        para_.runs.back().text += text;
    else
        para_.runs.push_back({text, format});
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
    if (!unwritten_.isEmpty() && !(format == unwrittenFormat_))
        FlushText();
    if (unwritten_.isEmpty())
        unwrittenFormat_ = format;
    unwritten_ += text;
    blockChars_ += text.size();
}

void TextDocumentSink::FlushText() {
    if (unwritten_.isEmpty())
        return;
    cursor_.insertText(unwritten_, unwrittenFormat_);
    unwritten_.clear();
}

qsizetype TextDocumentSink::RunsLength() const {
    qsizetype length = 0;
    for (const Run& run : para_.runs)
        length += run.text.size();
    return length;
}

// The paragraph's runs go into the cursor's block, which may hold text already: that of a
// paragraph whose end a stray row end swallowed, or the lines of alike paragraphs.
void TextDocumentSink::WriteRuns() {
    const qsizetype length = RunsLength();
    if (blockChars_ + length > kDocumentMaxBlockChars) {
        WriteCutRuns(length);
        return;
    }
    for (const Run& run : para_.runs) {
        Write(run.text, run.format);
        lastChar_ = run.format;
        blockEmpty_ = false;
    }
    para_.runs.clear();
}

// A paragraph longer than the block bound goes into several blocks, cut at line-break
// opportunities. The pieces keep the paragraph's look: its space above and first-line
// indent on the first, its space below on the last.
void TextDocumentSink::WriteCutRuns(qsizetype length) {
    QString text;
    text.reserve(length);
    for (const Run& run : para_.runs)
        text += run.text;
    std::vector<qsizetype> cuts;
    qsizetype room = kDocumentMaxBlockChars - blockChars_; // left in the first block
    for (qsizetype start = 0; text.size() - start > room; room = kDocumentMaxBlockChars) {
        start = BlockCut(text.constData(), start, text.size(), room);
        cuts.push_back(start);
    }
    const QTextBlockFormat whole = blockShown_;
    if (whole.bottomMargin() != 0) {
        QTextBlockFormat first = whole;
        first.setBottomMargin(0);
        cursor_.setBlockFormat(first);
    }
    QTextBlockFormat piece = whole;
    piece.setTopMargin(0);
    piece.setTextIndent(0);
    piece.setBottomMargin(0);
    piece.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    piece.setProperty(kCutContinuationProperty, true);
    QTextBlockFormat last = piece;
    last.setBottomMargin(whole.bottomMargin());

    size_t next = 0;  // the next cut
    qsizetype at = 0; // where the run starts in text
    for (const Run& run : para_.runs) {
        qsizetype from = 0;
        while (next < cuts.size() && cuts[next] < at + run.text.size()) {
            const qsizetype cut = cuts[next] - at;
            if (cut > from) {
                Write(run.text.mid(from, cut - from), run.format);
                lastChar_ = run.format;
            }
            lastChar_ = WithoutObject(lastChar_);
            FlushText();
            ++next;
            blockShown_ = next == cuts.size() ? last : piece;
            cursor_.insertBlock(blockShown_, lastChar_);
            blockChars_ = 0;
            ++blocks_;
            from = cut;
        }
        if (from < run.text.size()) {
            Write(from == 0 ? run.text : run.text.mid(from), run.format);
            lastChar_ = run.format;
        }
        at += run.text.size();
    }
    blockEmpty_ = false;
    para_.runs.clear();
}

void TextDocumentSink::EndHeldParagraph() {
    if (!endHeld_)
        return;
    FlushText();
    lastChar_ = WithoutObject(lastChar_);
    cursor_.insertBlock(blockShown_, lastChar_);
    blockChars_ = 0;
    ++blocks_;
    endHeld_ = false;
    blockEmpty_ = true;
}

void TextDocumentSink::EnterTable() {
    if (inTable_)
        return;
    // Text before the table that no paragraph end closed stays a block of its own.
    if (!para_.runs.empty()) {
        EndHeldParagraph();
        WriteRuns();
        FlushText();
    }
    inTable_ = true;
}

void TextDocumentSink::TableContext(bool inTable) {
    box_ = nullptr;
    lastFlowValid_ = false;
    if (inTable == inTable_)
        return;
    if (inTable) {
        EnterTable();
        return;
    }
    CloseTable();
}

void TextDocumentSink::Text(QStringView text, const RtfCharFormat& format) {
    Insert(text.toString(), CharFormat(format));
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
           EmptyPictureFrame::Format(width, height, CharFormat(format)));
}

void TextDocumentSink::InsertImage(const QImage& image, qreal width, qreal height,
                                   const RtfCharFormat& format) {
    // An internal scheme with the image already in place: QTextDocument finds it among
    // its resources and never asks loadResource() (which could read a file) for it.
    const QString name = QStringLiteral("labdesk-rtf-image:%1").arg(++pictureCount_);
    document_.addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    QTextImageFormat f;
    f.merge(CharFormat(format));
    f.setObjectType(QTextFormat::ImageObject);
    f.setName(name);
    f.setWidth(width);
    f.setHeight(height);
    Insert(QString(QChar::ObjectReplacementCharacter), f);
}

void TextDocumentSink::Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    if (inTable_) {
        EndTableParagraph(format, mark);
        return;
    }
    if (!format.box.IsEmpty() && boxedParagraphs_ < kMaxBoxedParagraphs) {
        WriteParagraphText();
        EndBoxedParagraph(format, mark);
        SyncWithCursor();
        return;
    }
    box_ = nullptr;
    if (format.contextualSpace ||
        (lastFlowContextual_ && lastFlowValid_ && lastFlowStyle_ == format.style)) {
        WriteParagraphText();
        EndContextualParagraph(format, mark);
        SyncWithCursor();
        return;
    }
    lastFlowValid_ = true;
    lastFlowStyle_ = format.style;
    lastFlowContextual_ = false;
    const QTextBlockFormat& block = BlockFormat(format);
    const QTextCharFormat& markFormat = CharFormat(mark);
    const bool empty = para_.runs.empty();
    if (endHeld_ && blocks_ >= kOneBlockPerParagraphLimit && linesInBlock_ < kParagraphsPerBlock &&
        block == blockShown_ && LinesLookLikeBlocks(block) &&
        blockChars_ + 1 + RunsLength() <= kDocumentMaxBlockChars) {
        // Past kOneBlockPerParagraphLimit blocks, paragraphs of one look share a block, each a
        // line of it ended by a line separator: the same lines and the same text to copy.
        Write(QString(QChar::LineSeparator), heldSeparator_);
        endHeld_ = false;
        ++linesInBlock_;
    } else {
        StartParagraph(block, empty ? markFormat : lastChar_);
        linesInBlock_ = 1;
    }
    WriteRuns();
    // The paragraph's end comes with the next paragraph, which decides its kind. An empty
    // paragraph is as high as its mark; a line end takes the format of the text before it.
    heldSeparator_ = empty ? markFormat : WithoutObject(lastChar_);
    lastChar_ = heldSeparator_;
    endHeld_ = true;
}

// The paragraph's text in the flow, after the end of the one before, as the boxes and
// contextual space expect it: the cursor at its end, in its block.
void TextDocumentSink::WriteParagraphText() {
    EndHeldParagraph();
    WriteRuns();
    FlushText();
}

// \contextualspace: the space between two paragraphs of one style goes. Such paragraphs keep
// a block each, ended at once, as the next one may take space from them.
void TextDocumentSink::EndContextualParagraph(const RtfParaFormat& format,
                                              const RtfCharFormat& mark) {
    const bool join = lastFlowValid_ && lastFlowStyle_ == format.style;
    QTextBlockFormat joined = BlockFormat(format);
    if (join && format.contextualSpace)
        joined.setTopMargin(0);
    cursor_.setBlockFormat(joined);
    if (join && lastFlowContextual_) {
        QTextCursor previous(lastFlowBlock_);
        QTextBlockFormat f = previous.blockFormat();
        f.setBottomMargin(0);
        previous.setBlockFormat(f);
    }
    if (blockEmpty_)
        cursor_.setBlockCharFormat(CharFormat(mark));
    cursor_.insertBlock();
    blockChars_ = 0;
    blockEmpty_ = true;
    lastFlowValid_ = true;
    lastFlowStyle_ = format.style;
    lastFlowContextual_ = format.contextualSpace;
    if (lastFlowContextual_)
        lastFlowBlock_ = cursor_.block().previous();
}

// Puts the cursor in a block of the given format for the next paragraph's text: a new block
// after a held paragraph end, else the block the cursor is in.
void TextDocumentSink::StartParagraph(const QTextBlockFormat& block,
                                      const QTextCharFormat& blockChar) {
    FlushText();
    if (endHeld_) {
        lastChar_ = WithoutObject(blockChar);
        cursor_.insertBlock(block, lastChar_);
        blockChars_ = 0;
        blockShown_ = block;
        ++blocks_;
        endHeld_ = false;
        blockEmpty_ = true;
        return;
    }
    if (!(block == blockShown_)) {
        cursor_.setBlockFormat(block);
        blockShown_ = block;
    }
    if (blockEmpty_ && para_.runs.empty()) {
        cursor_.setBlockCharFormat(blockChar);
        lastChar_ = blockChar;
    }
}

void TextDocumentSink::EndBoxedParagraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    // The paragraph's text is already in the flow: it moves into the box, which the
    // paragraphs before it with the same borders and shading opened.
    lastFlowValid_ = false;
    ++boxedParagraphs_;
    QTextCursor content = cursor_;
    content.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    const QTextDocumentFragment fragment = content.selection();
    content.removeSelectedText();
    QTextCursor at;
    RtfParaFormat inner = format;
    inner.leftIndent = 0;
    inner.rightIndent = 0;
    inner.box = RtfParaBox{};
    if (box_ && format.box == boxKey_) {
        at = box_->cellAt(0, 0).lastCursorPosition();
        at.insertBlock();
    } else {
        inner.spaceBefore = 0;
        box_ = cursor_.insertTable(1, 1, BoxTableFormat(format));
        boxKey_ = format.box;
        ApplyBoxCell(box_->cellAt(0, 0), format.box);
        at = box_->cellAt(0, 0).firstCursorPosition();
    }
    if (!fragment.isEmpty())
        at.insertFragment(fragment);
    at.setBlockFormat(BlockFormat(inner));
    // A cell's first block keeps its mark format where the cell keeps its own: merged.
    if (blockEmpty_)
        at.mergeBlockCharFormat(CharFormat(mark));
    cursor_ = box_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    blockEmpty_ = true;
    blockChars_ = 0;
}

TextDocumentSink::CellContent& TextDocumentSink::CellAt(int depth) {
    // A paragraph at a shallower level ends the tables nested deeper than it.
    const size_t level = size_t(std::clamp(depth, 1, kMaxNesting) - 1);
    while (levels_.size() > level + 1)
        CloseNestedTable();
    while (levels_.size() < level + 1)
        levels_.emplace_back();
    return levels_.back().cell;
}

void TextDocumentSink::EndTableParagraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    CellContent& cell = CellAt(format.tableDepth);
    para_.block = BlockFormat(format);
    para_.style = format.style;
    para_.contextualSpace = format.contextualSpace;
    if (!cell.paras.empty() && !cell.paras.back().table) {
        Para& previous = cell.paras.back();
        if (previous.style == format.style) {
            if (format.contextualSpace)
                para_.block.setTopMargin(0);
            if (previous.contextualSpace)
                previous.block.setBottomMargin(0);
        }
    }
    para_.mark = CharFormat(mark);
    cell.paras.push_back(std::move(para_));
    para_ = Para{};
}

void TextDocumentSink::EndTableCell(Level& level) {
    level.row.cells.push_back(std::move(level.cell));
    level.cell = CellContent{};
}

void TextDocumentSink::EndTableRow(Level& level, const RtfRowFormat* format) {
    if (!para_.runs.empty()) { // text after the last cell: a cell of its own
        level.cell.paras.push_back(std::move(para_));
        para_ = Para{};
    }
    if (!level.cell.paras.empty())
        EndTableCell(level);
    if (level.row.cells.empty())
        return;
    // A row cut short (no \row) takes the definition of the row before it.
    if (format)
        level.row.format = *format;
    else if (!level.rows.empty())
        level.row.format = level.rows.back().format;
    level.rows.push_back(std::move(level.row));
    level.row = RowContent{};
}

void TextDocumentSink::CloseNestedTable() {
    Level nested = std::move(levels_.back());
    levels_.pop_back();
    // The paragraph being ended belongs to the shallower level that closes this one.
    Para pending = std::move(para_);
    para_ = Para{};
    EndTableRow(nested, nullptr);
    para_ = std::move(pending);
    if (nested.rows.empty())
        return;
    Para holder;
    holder.table = std::make_unique<std::vector<RowContent>>(std::move(nested.rows));
    levels_.back().cell.paras.push_back(std::move(holder));
}

void TextDocumentSink::Cell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    EnterTable();
    RtfParaFormat outer = format;
    outer.tableDepth = 1;
    EndTableParagraph(outer, mark);
    EndTableCell(levels_.front());
}

void TextDocumentSink::NestedCell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    EnterTable();
    RtfParaFormat inner = format;
    inner.tableDepth = std::max(2, format.tableDepth);
    EndTableParagraph(inner, mark);
    EndTableCell(levels_.back());
}

void TextDocumentSink::Row(const RtfRowFormat& row) {
    EnterTable();
    CellAt(1);
    EndTableRow(levels_.front(), &row);
}

void TextDocumentSink::NestedRow(const RtfRowFormat& row) {
    EnterTable();
    if (levels_.size() > 1)
        EndTableRow(levels_.back(), &row);
}

void TextDocumentSink::Finish(const RtfParaFormat& format, const RtfCharFormat& mark) {
    if (inTable_) {
        if (!para_.runs.empty())
            EndTableParagraph(format, mark);
        CloseTable();
    }
    if (!format.box.IsEmpty() && !(para_.runs.empty() && (endHeld_ || blockEmpty_)) &&
        boxedParagraphs_ < kMaxBoxedParagraphs) {
        WriteParagraphText();
        EndBoxedParagraph(format, mark);
        SyncWithCursor();
        return;
    }
    RtfParaFormat flow = format;
    flow.box = RtfParaBox{};
    // The last paragraph never shares a block with the one before.
    const bool empty = para_.runs.empty() && (endHeld_ || blockEmpty_);
    StartParagraph(BlockFormat(flow), empty ? CharFormat(mark) : lastChar_);
    WriteRuns();
    FlushText();
}

void TextDocumentSink::CloseTable() {
    inTable_ = false;
    CellAt(1);
    Level& outer = levels_.front();
    EndTableRow(outer, nullptr);
    if (outer.rows.empty())
        return;
    EndHeldParagraph();
    FlushText();
    if (!blockEmpty_) {
        cursor_.insertBlock();
        blockChars_ = 0;
    }
    InsertTable(cursor_, outer.rows, TableParts::Split);
    outer.rows.clear();
    SyncWithCursor();
}

void TextDocumentSink::InsertTable(QTextCursor& cursor, std::vector<RowContent>& rows,
                                   TableParts parts) {
    std::vector<RtfTableRowShape> shapes;
    shapes.reserve(rows.size());
    for (const RowContent& row : rows)
        shapes.push_back({&row.format, row.cells.size()});
    const RtfTablePlacement placement = PlaceTable(shapes, kMaxColumns, kMaxMergesPerTable);

    QTextTableFormat tableFormat;
    tableFormat.setBorder(0);
    tableFormat.setBorderCollapse(true);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(1); // cells without a definition of their own
    tableFormat.setLeftMargin(std::max(0.0, Pixels(placement.left)));
    switch (rows.front().format.align) {
    case RtfRowFormat::Align::Left:
        tableFormat.setAlignment(Qt::AlignLeft);
        break;
    case RtfRowFormat::Align::Center:
        tableFormat.setAlignment(Qt::AlignHCenter);
        break;
    case RtfRowFormat::Align::Right:
        tableFormat.setAlignment(Qt::AlignRight);
        break;
    }
    QList<QTextLength> widths;
    for (int width : placement.widths)
        widths.append(width > 0 ? QTextLength(QTextLength::FixedLength, Pixels(width))
                                : QTextLength(QTextLength::VariableLength, 0));
    tableFormat.setColumnWidthConstraints(widths);

    // Qt lays a table out whole, about a millisecond a row: long tables are cut into parts
    // of kMaxRowsPerTable rows, joined by a block of no height, so that the first paint
    // lays out only the parts it shows. A table nested in a cell is laid out with its cell.
    const size_t step = parts == TableParts::Split ? kMaxRowsPerTable : rows.size();
    for (size_t begin = 0; begin < rows.size(); begin += step) {
        if (begin > 0) {
            QTextBlockFormat joint;
            joint.setLineHeight(0, QTextBlockFormat::FixedHeight);
            cursor.setBlockFormat(joint);
            QTextCharFormat tiny;
            tiny.setProperty(QTextFormat::FontPixelSize, 1);
            cursor.setBlockCharFormat(tiny);
        }
        InsertTablePart(cursor, rows, shapes, placement, begin, std::min(rows.size(), begin + step),
                        tableFormat);
    }
}

// Rows of a table mostly repeat their cells' definitions: each format is built once.
const QTextTableCellFormat& TextDocumentSink::CachedCellFormat(const RtfCellDef& def, int gap) {
    RtfCellDef key = def;
    key.edge = 0; // the cell's place is no part of its format
    for (const CellFormatEntry& entry : cellCache_)
        if (entry.gap == gap && entry.def == key)
            return entry.format;
    CellFormatEntry entry{key, gap, CellFormat(def, Pixels(gap))};
    if (cellCache_.size() < kCellCacheSize) {
        cellCache_.push_back(std::move(entry));
        return cellCache_.back().format;
    }
    CellFormatEntry& slot = cellCache_[cellCacheNext_];
    cellCacheNext_ = (cellCacheNext_ + 1) % kCellCacheSize;
    slot = std::move(entry);
    return slot.format;
}

RtfCellDef TextDocumentSink::WithRowLines(const RtfCellDef& def,
                                          const std::vector<RowContent>& rows, size_t row) {
    // \trbrdrh: the line between rows, above every row but the table's first.
    RtfCellDef out = def;
    const RtfBorder& between = rows[row].format.between;
    if (row > 0 && between.present && !out.top.present)
        out.top = between;
    if (row + 1 < rows.size() && between.present && !out.bottom.present)
        out.bottom = between;
    return out;
}

void TextDocumentSink::InsertTablePart(QTextCursor& cursor, std::vector<RowContent>& rows,
                                       const std::vector<RtfTableRowShape>& shapes,
                                       const RtfTablePlacement& placement, size_t begin, size_t end,
                                       const QTextTableFormat& format) {
    QTextTable* table = cursor.insertTable(int(end - begin), placement.columns, format);
    for (size_t r = begin; r < end; ++r)
        for (const RtfCellSpan& cell : placement.rows[r])
            if (cell.count > 1)
                table->mergeCells(int(r - begin), cell.first, 1, cell.count);
    int merges = placement.merges;
    const RtfVerticalMerges vertical =
        JoinVerticalMerges(shapes, placement, begin, end, merges, kMaxMergesPerTable);
    for (const RtfVerticalMerge& m : vertical.merges)
        table->mergeCells(int(m.row), m.span.first, int(m.rowCount), m.span.count);
    auto defOf = [&](size_t r, size_t k) -> const RtfCellDef* {
        const auto& defs = rows[r].format.cells;
        return k < defs.size() ? &defs[k] : nullptr;
    };
    auto joined = [&](size_t r) -> const std::vector<bool>& { return vertical.joined[r - begin]; };

    for (size_t r = begin; r < end; ++r) {
        RowContent& row = rows[r];
        const auto& cells = placement.rows[r];
        for (size_t c = 0; c < row.cells.size() && !cells.empty(); ++c) {
            // Cells past the last column share it; joined cells add to the one above.
            const size_t slot = std::min(c, cells.size() - 1);
            QTextTableCell tableCell = table->cellAt(int(r - begin), cells[slot].first);
            const RtfCellDef* def = c == slot ? defOf(r, c) : nullptr;
            if (def && !joined(r)[slot])
                tableCell.setFormat(CachedCellFormat(WithRowLines(*def, rows, r), row.format.gap));
            std::vector<Para>& paras = row.cells[c].paras;
            const bool hasText = std::any_of(paras.begin(), paras.end(), [](const Para& p) {
                return !p.runs.empty() || p.table;
            });
            if (joined(r)[slot] && !hasText)
                continue;
            QTextCursor at = tableCell.lastCursorPosition();
            bool first = tableCell.firstPosition() == tableCell.lastPosition();
            for (Para& para : paras) {
                if (!first)
                    at.insertBlock();
                first = false;
                if (para.table) {
                    // A table nested in the cell; what follows it starts the block after it.
                    InsertTable(at, *para.table, TableParts::Whole);
                    first = true;
                    continue;
                }
                for (const Run& run : para.runs)
                    at.insertText(run.text, run.format);
                at.setBlockFormat(para.block);
                // The first block's mark format is where the cell's own format is kept:
                // set over it, an empty cell would lose its borders and shading.
                if (para.runs.empty())
                    at.mergeBlockCharFormat(para.mark);
            }
        }
        // Cells defined but given no content still show their borders and shading.
        for (size_t c = row.cells.size(); c < cells.size(); ++c)
            if (const RtfCellDef* def = defOf(r, c); def && !joined(r)[c])
                table->cellAt(int(r - begin), cells[c].first)
                    .setFormat(CachedCellFormat(WithRowLines(*def, rows, r), row.format.gap));
    }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}
