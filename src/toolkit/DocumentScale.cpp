#include "toolkit/DocumentScale.h"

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

// One change to make: a range of the text and the format index it had when loaded.
struct Change {
    enum class What { BlockFormat, BlockCharFormat, CharFormat } what;
    int position;
    int length;
    int index;
};

} // namespace

void ScaleDocument(QTextDocument& document, double scale) {
    // Collected first: changing formats joins and splits fragments under an iterator.
    std::vector<Change> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        changes.push_back(
            {Change::What::BlockFormat, block.position(), 0, block.blockFormatIndex()});
        changes.push_back(
            {Change::What::BlockCharFormat, block.position(), 0, block.charFormatIndex()});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            changes.push_back({Change::What::CharFormat, fragment.position(), fragment.length(),
                               fragment.charFormatIndex()});
        }
    }

    const QList<QTextFormat> formats = document.allFormats();
    std::unordered_map<int, QTextFormat> scaled;
    auto scaledFormat = [&](int index) -> const QTextFormat& {
        auto found = scaled.find(index);
        if (found == scaled.end())
            found = scaled.emplace(index, Scaled(formats.value(index), scale)).first;
        return found->second;
    };

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Change& change : changes) {
        if (change.index < 0)
            continue;
        const QTextFormat& format = scaledFormat(change.index);
        if (format == formats.value(change.index))
            continue;
        cursor.setPosition(change.position);
        switch (change.what) {
        case Change::What::BlockFormat:
            cursor.setBlockFormat(format.toBlockFormat());
            break;
        case Change::What::BlockCharFormat:
            cursor.setBlockCharFormat(format.toCharFormat());
            break;
        case Change::What::CharFormat:
            cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format.toCharFormat());
            break;
        }
    }
    ScaleFrames(document.rootFrame(), scale);
    ScaleDefaults(document, scale);
    cursor.endEditBlock();
}
