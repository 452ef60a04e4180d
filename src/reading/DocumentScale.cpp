#include "reading/DocumentScale.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Each scaled property keeps its loaded value under this offset from its own id.
constexpr int kLoadedValueOffset = 0x10000;
constexpr int Loaded(int property) {
    return QTextFormat::UserProperty + kLoadedValueOffset + property;
}

enum class Kind { Real, Pixels, Length, Lengths, Tabs };

struct Scalable {
    int property;
    Kind kind;
};

constexpr Scalable kScalables[] = {
    // Characters, pictures and table cells (cell formats are character formats).
    {QTextFormat::FontPixelSize, Kind::Pixels},
    {QTextFormat::FontPointSize, Kind::Real},
    {QTextFormat::ImageWidth, Kind::Real},
    {QTextFormat::ImageHeight, Kind::Real},
    {QTextFormat::TableCellTopPadding, Kind::Real},
    {QTextFormat::TableCellBottomPadding, Kind::Real},
    {QTextFormat::TableCellLeftPadding, Kind::Real},
    {QTextFormat::TableCellRightPadding, Kind::Real},
    {QTextFormat::TableCellTopBorder, Kind::Real},
    {QTextFormat::TableCellBottomBorder, Kind::Real},
    {QTextFormat::TableCellLeftBorder, Kind::Real},
    {QTextFormat::TableCellRightBorder, Kind::Real},
    // Paragraphs.
    {QTextFormat::BlockTopMargin, Kind::Real},
    {QTextFormat::BlockBottomMargin, Kind::Real},
    {QTextFormat::BlockLeftMargin, Kind::Real},
    {QTextFormat::BlockRightMargin, Kind::Real},
    {QTextFormat::TextIndent, Kind::Real},
    {QTextFormat::TabPositions, Kind::Tabs},
    // Frames, tables and the document's root frame.
    {QTextFormat::FrameBorder, Kind::Real},
    {QTextFormat::FrameMargin, Kind::Real},
    {QTextFormat::FramePadding, Kind::Real},
    {QTextFormat::FrameTopMargin, Kind::Real},
    {QTextFormat::FrameBottomMargin, Kind::Real},
    {QTextFormat::FrameLeftMargin, Kind::Real},
    {QTextFormat::FrameRightMargin, Kind::Real},
    {QTextFormat::FrameWidth, Kind::Length},
    {QTextFormat::FrameHeight, Kind::Length},
    {QTextFormat::TableColumnWidthConstraints, Kind::Lengths},
    {QTextFormat::TableCellSpacing, Kind::Real},
    {QTextFormat::TableCellPadding, Kind::Real},
};

QTextLength ScaledLength(const QTextLength& length, double scale) {
    if (length.type() != QTextLength::FixedLength)
        return length;
    return QTextLength(QTextLength::FixedLength, length.rawValue() * scale);
}

QVariant ScaledValue(const QVariant& loaded, Kind kind, double scale) {
    switch (kind) {
    case Kind::Real:
        return loaded.toDouble() * scale;
    case Kind::Pixels:
        return std::max(1, int(std::lround(loaded.toInt() * scale)));
    case Kind::Length:
        return QVariant::fromValue(ScaledLength(loaded.value<QTextLength>(), scale));
    case Kind::Lengths: {
        QList<QVariant> lengths = loaded.toList();
        for (QVariant& length : lengths)
            length = QVariant::fromValue(ScaledLength(length.value<QTextLength>(), scale));
        return lengths;
    }
    case Kind::Tabs: {
        QList<QVariant> tabs = loaded.toList();
        for (QVariant& v : tabs) {
            QTextOption::Tab tab = v.value<QTextOption::Tab>();
            tab.position *= scale;
            v = QVariant::fromValue(tab);
        }
        return tabs;
    }
    }
    return loaded;
}

} // namespace

QVariant LoadedProperty(const QTextFormat& format, int property) {
    const QVariant loaded = format.property(Loaded(property));
    return loaded.isValid() ? loaded : format.property(property);
}

namespace {

template <typename Format> Format Scaled(Format format, double scale) {
    for (const Scalable& s : kScalables) {
        QVariant loaded = format.property(Loaded(s.property));
        if (!loaded.isValid()) {
            if (!format.hasProperty(s.property))
                continue;
            loaded = format.property(s.property);
            format.setProperty(Loaded(s.property), loaded);
        }
        format.setProperty(s.property, ScaledValue(loaded, s.kind, scale));
    }
    // Line heights and letter spacing are lengths only for some of their types.
    if (format.hasProperty(QTextFormat::LineHeight)) {
        const int type = format.intProperty(QTextFormat::LineHeightType);
        if (type == QTextBlockFormat::FixedHeight || type == QTextBlockFormat::MinimumHeight ||
            type == QTextBlockFormat::LineDistanceHeight) {
            QVariant loaded = format.property(Loaded(QTextFormat::LineHeight));
            if (!loaded.isValid()) {
                loaded = format.property(QTextFormat::LineHeight);
                format.setProperty(Loaded(QTextFormat::LineHeight), loaded);
            }
            format.setProperty(QTextFormat::LineHeight, loaded.toDouble() * scale);
        }
    }
    if (format.hasProperty(QTextFormat::FontLetterSpacing) &&
        format.intProperty(QTextFormat::FontLetterSpacingType) == QFont::AbsoluteSpacing) {
        QVariant loaded = format.property(Loaded(QTextFormat::FontLetterSpacing));
        if (!loaded.isValid()) {
            loaded = format.property(QTextFormat::FontLetterSpacing);
            format.setProperty(Loaded(QTextFormat::FontLetterSpacing), loaded);
        }
        format.setProperty(QTextFormat::FontLetterSpacing, loaded.toDouble() * scale);
    }
    return format;
}

void ScaleFrames(QTextFrame* frame, double scale) {
    if (auto* table = qobject_cast<QTextTable*>(frame))
        table->setFormat(Scaled(table->format(), scale));
    else
        frame->setFrameFormat(Scaled(frame->frameFormat(), scale));
    for (QTextFrame* child : frame->childFrames())
        ScaleFrames(child, scale);
}

// The document-wide defaults live outside the formats: their loaded values are kept as
// properties of the document itself.
constexpr const char* kLoadedFont = "labdeskLoadedFont";
constexpr const char* kLoadedTabStop = "labdeskLoadedTabStop";
constexpr const char* kLoadedIndentWidth = "labdeskLoadedIndentWidth";

QVariant LoadedDefault(QTextDocument& document, const char* name, const QVariant& current) {
    QVariant loaded = document.property(name);
    if (!loaded.isValid()) {
        document.setProperty(name, current);
        loaded = current;
    }
    return loaded;
}

void ScaleDefaults(QTextDocument& document, double scale) {
    QFont font = LoadedDefault(document, kLoadedFont, document.defaultFont()).value<QFont>();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * scale))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    document.setDefaultFont(font);

    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(
        LoadedDefault(document, kLoadedTabStop, option.tabStopDistance()).toDouble() * scale);
    document.setDefaultTextOption(option);
    document.setIndentWidth(
        LoadedDefault(document, kLoadedIndentWidth, document.indentWidth()).toDouble() * scale);
}

// Paragraphs that follow one another in one flow with the same formats are changed by one
// selection: a document of a million short paragraphs has few runs, not three million edits.
struct Run {
    int start;
    int end; // the last paragraph's end, before its separator
    int blockFormat;
    int blockCharFormat;
    int charFormat; // the one format of the run's text; -1 for none or mixed
    bool mixed;     // one paragraph whose text has several formats, changed in pieces
};

// A piece of text of one format in a paragraph of several.
struct Piece {
    int start;
    int end;
    int charFormat;
};

// Collects the runs and pieces of a frame's paragraphs, in document order. Paragraphs join
// a run only while nothing lies between them but a plain paragraph separator: a frame's
// markers and a table cell's carry formats of their own, so a frame breaks the run and the
// paragraphs of a table's cells join none.
void Collect(QTextFrame* frame, std::vector<Run>& runs, std::vector<Piece>& pieces) {
    const bool joinable = qobject_cast<QTextTable*>(frame) == nullptr;
    bool afterFrame = true;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            Collect(child, runs, pieces);
            afterFrame = true;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        int only = -1;
        bool mixed = false;
        for (auto f = block.begin(); !f.atEnd(); ++f) {
            const int index = f.fragment().charFormatIndex();
            mixed = mixed || (only >= 0 && index != only);
            only = only < 0 ? index : only;
        }
        if (mixed)
            for (auto f = block.begin(); !f.atEnd(); ++f)
                pieces.push_back({f.fragment().position(),
                                  f.fragment().position() + f.fragment().length(),
                                  f.fragment().charFormatIndex()});
        const int start = block.position();
        const int end = start + block.length() - 1;
        const int text = mixed ? -1 : only;
        Run* last = runs.empty() ? nullptr : &runs.back();
        const bool joins = joinable && !afterFrame && last && !mixed && !last->mixed &&
                           last->blockFormat == block.blockFormatIndex() &&
                           last->blockCharFormat == block.charFormatIndex() &&
                           (text < 0 || last->charFormat < 0 || text == last->charFormat);
        afterFrame = false;
        if (joins) {
            last->end = end;
            if (last->charFormat < 0)
                last->charFormat = text;
        } else {
            runs.push_back(
                {start, end, block.blockFormatIndex(), block.charFormatIndex(), text, mixed});
        }
    }
}

} // namespace

void ScaleDocument(QTextDocument& document, double scale) {
    // Collected first: changing formats joins and splits fragments under an iterator.
    std::vector<Run> runs;
    std::vector<Piece> pieces;
    Collect(document.rootFrame(), runs, pieces);

    const QList<QTextFormat> formats = document.allFormats();
    std::unordered_map<int, QTextFormat> scaled;
    // The scaled format of a loaded one, or nothing when scaling leaves it as it is.
    auto scaledFormat = [&](int index) -> const QTextFormat* {
        if (index < 0)
            return nullptr;
        auto found = scaled.find(index);
        if (found == scaled.end())
            found = scaled.emplace(index, Scaled(formats.value(index), scale)).first;
        return found->second == formats.value(index) ? nullptr : &found->second;
    };

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    auto select = [&](int start, int end) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    };
    for (const Run& run : runs) {
        select(run.start, run.end);
        bool separatorsOverwritten = false;
        if (const QTextFormat* text = scaledFormat(run.charFormat)) {
            // Over the separators within the run too: they get their own format back below.
            cursor.setCharFormat(text->toCharFormat());
            separatorsOverwritten = true;
        }
        if (const QTextFormat* block = scaledFormat(run.blockFormat))
            cursor.setBlockFormat(block->toBlockFormat());
        const QTextFormat* head = scaledFormat(run.blockCharFormat);
        if (separatorsOverwritten && run.blockCharFormat == run.charFormat) {
            // The separators within already have it: only the first paragraph's is left.
            cursor.setPosition(run.start);
            if (head)
                cursor.setBlockCharFormat(head->toCharFormat());
        } else if (head) {
            cursor.setBlockCharFormat(head->toCharFormat());
        } else if (separatorsOverwritten && run.blockCharFormat >= 0) {
            cursor.setBlockCharFormat(formats.value(run.blockCharFormat).toCharFormat());
        }
    }
    for (const Piece& piece : pieces) {
        if (const QTextFormat* text = scaledFormat(piece.charFormat)) {
            select(piece.start, piece.end);
            cursor.setCharFormat(text->toCharFormat());
        }
    }
    ScaleFrames(document.rootFrame(), scale);
    ScaleDefaults(document, scale);
    cursor.endEditBlock();
}
