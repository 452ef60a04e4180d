#include "richtext/TextDocumentSink.h"

#include "richtext/EmptyPictureFrame.h"

#include "richtext/RtfTablePlacement.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kCharCacheSize = 16;
// Merging cells re-indexes the whole table each time; past this many merges a table keeps
// its rows' cells side by side instead.
constexpr int kMaxMergesPerTable = 2000;

qreal Pixels(int twips) {
    return twips / 15.0;
}

QTextFrameFormat::BorderStyle BorderStyleOf(const RtfBorder& border) {
    return border.present ? QTextFrameFormat::BorderStyle_Solid
                          : QTextFrameFormat::BorderStyle_None;
}

void ApplyBorders(QTextTableCellFormat& format, const RtfCellDef& def) {
    auto one = [](const RtfBorder& b, auto setWidth, auto setStyle, auto setBrush) {
        if (!b.present)
            return;
        setWidth(std::max(1.0, Pixels(b.width)));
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
// the sides only (RTF cells have none above and below their text).
void ApplyCellFormat(QTextTableCell cell, const RtfCellDef& def, qreal gap) {
    QTextTableCellFormat format = cell.format().toTableCellFormat();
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
    cell.setFormat(format);
}

} // namespace

TextDocumentSink::TextDocumentSink(QTextDocument& document, const QTextCursor& cursor,
                                   const QString& fallbackFamily)
    : document_(document), cursor_(cursor), fallbackFamily_(fallbackFamily) {}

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
    b.setLeftMargin(std::max(0.0, Pixels(format.leftIndent)));
    b.setRightMargin(std::max(0.0, Pixels(format.rightIndent)));
    b.setTextIndent(Pixels(format.firstIndent));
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
    const int start = std::max(0, format.leftIndent) + format.firstIndent;
    QList<QTextOption::Tab> tabs;
    bool hangingStop = format.firstIndent < 0;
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
        tabs.prepend(QTextOption::Tab(Pixels(-format.firstIndent), QTextOption::LeftTab));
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

void TextDocumentSink::Insert(const QString& text, const QTextCharFormat& format) {
    if (inTable_) {
        if (!para_.runs.empty() && para_.runs.back().format == format)
            para_.runs.back().text += text;
        else
            para_.runs.push_back({text, format});
        return;
    }
    cursor_.insertText(text, format);
    blockEmpty_ = false;
}

void TextDocumentSink::TableContext(bool inTable) {
    if (inTable == inTable_)
        return;
    if (inTable) {
        inTable_ = true;
        return;
    }
    CloseTable();
}

void TextDocumentSink::Text(QStringView text, const RtfCharFormat& format) {
    Insert(text.toString(), CharFormat(format));
}

bool TextDocumentSink::Picture(const RtfPicture& picture, const RtfCharFormat& format) {
    if (picture.format == RtfPicture::Format::Frame) {
        // Drawn by a handler that whoever shows the document registers: registering here
        // would make the document's layout, and a large document would be laid out whole.
        Insert(QString(QChar::ObjectReplacementCharacter),
               EmptyPictureFrame::Format(picture.shown.width(), picture.shown.height(),
                                         CharFormat(format)));
        return true;
    }
    if (picture.format == RtfPicture::Format::Image) {
        if (picture.image.isNull())
            return false;
        InsertImage(picture.image, picture.shown.width(), picture.shown.height(), format);
        return true;
    }
    // Only the two raster formats are decoded, each by its own reader: nothing sniffs.
    QImage image;
    const char* kind = picture.format == RtfPicture::Format::Png ? "PNG" : "JPEG";
    if (!image.loadFromData(picture.data, kind) || image.isNull())
        return false;
    qreal width = image.width();
    qreal height = image.height();
    if (picture.goalWidth > 0)
        width = Pixels(picture.goalWidth);
    else if (picture.width > 0)
        width = picture.width;
    if (picture.goalHeight > 0)
        height = Pixels(picture.goalHeight);
    else if (picture.height > 0)
        height = picture.height;
    width = std::clamp(width * picture.scaleX / 100.0, 1.0, qreal(kMaxPictureSide));
    height = std::clamp(height * picture.scaleY / 100.0, 1.0, qreal(kMaxPictureSide));
    InsertImage(image, width, height, format);
    return true;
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
    cursor_.setBlockFormat(BlockFormat(format));
    if (blockEmpty_)
        cursor_.setBlockCharFormat(CharFormat(mark));
    cursor_.insertBlock();
    blockEmpty_ = true;
}

void TextDocumentSink::EndTableParagraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    para_.block = BlockFormat(format);
    para_.mark = CharFormat(mark);
    cell_.paras.push_back(std::move(para_));
    para_ = Para{};
}

void TextDocumentSink::EndTableCell() {
    row_.cells.push_back(std::move(cell_));
    cell_ = CellContent{};
}

void TextDocumentSink::Cell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    inTable_ = true;
    EndTableParagraph(format, mark);
    EndTableCell();
}

void TextDocumentSink::Row(const RtfRowFormat& row) {
    inTable_ = true;
    if (!para_.runs.empty()) { // text after the last cell: a cell of its own
        cell_.paras.push_back(std::move(para_));
        para_ = Para{};
    }
    if (!cell_.paras.empty())
        EndTableCell();
    if (row_.cells.empty())
        return;
    row_.format = row;
    rows_.push_back(std::move(row_));
    row_ = RowContent{};
}

void TextDocumentSink::Finish(const RtfParaFormat& format, const RtfCharFormat& mark) {
    if (inTable_) {
        if (!para_.runs.empty())
            EndTableParagraph(format, mark);
        CloseTable();
    }
    cursor_.setBlockFormat(BlockFormat(format));
    if (blockEmpty_)
        cursor_.setBlockCharFormat(CharFormat(mark));
}

void TextDocumentSink::CloseTable() {
    inTable_ = false;
    // A row cut short (no \row) is still a row.
    if (!para_.runs.empty()) {
        cell_.paras.push_back(std::move(para_));
        para_ = Para{};
    }
    if (!cell_.paras.empty())
        EndTableCell();
    if (!row_.cells.empty()) {
        if (!rows_.empty())
            row_.format = rows_.back().format;
        rows_.push_back(std::move(row_));
        row_ = RowContent{};
    }
    if (rows_.empty())
        return;

    std::vector<RtfTableRowShape> shapes;
    shapes.reserve(rows_.size());
    for (const RowContent& row : rows_)
        shapes.push_back({&row.format, row.cells.size()});
    const RtfTablePlacement placement = PlaceTable(shapes, kMaxColumns, kMaxMergesPerTable);

    QTextTableFormat tableFormat;
    tableFormat.setBorder(0);
    tableFormat.setBorderCollapse(true);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(1); // cells without a definition of their own
    tableFormat.setLeftMargin(std::max(0.0, Pixels(placement.left)));
    switch (rows_.front().format.align) {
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

    if (!blockEmpty_)
        cursor_.insertBlock();
    // Qt lays a table out whole, about a millisecond a row: long tables are cut into parts
    // of kMaxRowsPerTable rows, joined by a block of no height, so that the first paint
    // lays out only the parts it shows.
    for (size_t begin = 0; begin < rows_.size(); begin += kMaxRowsPerTable) {
        if (begin > 0) {
            QTextBlockFormat joint;
            joint.setLineHeight(0, QTextBlockFormat::FixedHeight);
            cursor_.setBlockFormat(joint);
            QTextCharFormat tiny;
            tiny.setProperty(QTextFormat::FontPixelSize, 1);
            cursor_.setBlockCharFormat(tiny);
        }
        InsertTablePart(shapes, placement, begin, std::min(rows_.size(), begin + kMaxRowsPerTable),
                        tableFormat);
    }
    rows_.clear();
    blockEmpty_ = true;
}

void TextDocumentSink::InsertTablePart(const std::vector<RtfTableRowShape>& shapes,
                                       const RtfTablePlacement& placement, size_t begin, size_t end,
                                       const QTextTableFormat& format) {
    QTextTable* table = cursor_.insertTable(int(end - begin), placement.columns, format);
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
        const auto& defs = rows_[r].format.cells;
        return k < defs.size() ? &defs[k] : nullptr;
    };
    auto joined = [&](size_t r) -> const std::vector<bool>& { return vertical.joined[r - begin]; };

    for (size_t r = begin; r < end; ++r) {
        RowContent& row = rows_[r];
        const auto& cells = placement.rows[r];
        for (size_t c = 0; c < row.cells.size() && !cells.empty(); ++c) {
            // Cells past the last column share it; joined cells add to the one above.
            const size_t slot = std::min(c, cells.size() - 1);
            QTextTableCell tableCell = table->cellAt(int(r - begin), cells[slot].first);
            const RtfCellDef* def = c == slot ? defOf(r, c) : nullptr;
            if (def && !joined(r)[slot])
                ApplyCellFormat(tableCell, *def, Pixels(rows_[r].format.gap));
            std::vector<Para>& paras = row.cells[c].paras;
            const bool hasText = std::any_of(paras.begin(), paras.end(),
                                             [](const Para& p) { return !p.runs.empty(); });
            if (joined(r)[slot] && !hasText)
                continue;
            QTextCursor at = tableCell.lastCursorPosition();
            bool first = tableCell.firstPosition() == tableCell.lastPosition();
            for (Para& para : paras) {
                if (!first)
                    at.insertBlock();
                first = false;
                for (const Run& run : para.runs)
                    at.insertText(run.text, run.format);
                at.setBlockFormat(para.block);
                if (para.runs.empty())
                    at.setBlockCharFormat(para.mark);
            }
        }
        // Cells defined but given no content still show their borders and shading.
        for (size_t c = row.cells.size(); c < cells.size(); ++c)
            if (const RtfCellDef* def = defOf(r, c); def && !joined(r)[c])
                ApplyCellFormat(table->cellAt(int(r - begin), cells[c].first), *def,
                                Pixels(rows_[r].format.gap));
    }
    cursor_ = table->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
}
