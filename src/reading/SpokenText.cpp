#include "reading/SpokenText.h"

#include "richtext/BlockCuts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

namespace {

// Qt's marks of a frame's (a table cell's) start and end in the document's characters.
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

bool IsSuperscript(const QTextCharFormat& format) {
    return format.verticalAlignment() == QTextCharFormat::AlignSuperScript;
}

} // namespace

SpokenText::SpokenText(const QTextDocument& document) {
    text_.reserve(document.characterCount());
    bool inSuperscript = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const bool superscript = IsSuperscript(fragment.charFormat());
            if (superscript && !inSuperscript)
                Mark(QLatin1Char('^'));
            inSuperscript = superscript;
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                Append(c == QChar::LineSeparator ? QChar(QLatin1Char('\n')) : c,
                       fragment.position() + i);
            }
        }
        // What ends the block: a paragraph mark, or the start or end of a frame.
        const QTextBlock next = block.next();
        if (!next.isValid())
            break; // the document's closing mark, not part of its text
        const int end = next.position() - 1;
        const QChar mark = document.characterAt(end);
        QTextTable* table = QTextCursor(next).currentTable();
        if (mark == QChar::ParagraphSeparator) {
            if (IsCutContinuation(next))
                continue; // a line cut for its length reads whole
            // Paragraphs of one cell stay on their row's line.
            Append(table ? QChar(QLatin1Char(' ')) : QChar(QLatin1Char('\n')), end);
            inSuperscript = false;
            continue;
        }
        inSuperscript = false;
        if (mark == kFrameStart && table && table->cellAt(next.position()).column() > 0) {
            Append(QLatin1Char('\t'), end);
            continue;
        }
        // A row's (or a table's) start or end: a line end, unless one stands there.
        if (mark == kFrameStart || mark == kFrameEnd) {
            if (!text_.isEmpty() && !text_.endsWith(QLatin1Char('\n')))
                Append(QLatin1Char('\n'), end);
            continue;
        }
        Append(mark, end);
    }
}

void SpokenText::Append(QChar c, int position) {
    const int at = int(text_.size());
    text_.append(c);
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (last.spoken + last.length == at && last.document + last.length == position) {
            ++last.length;
            return;
        }
    }
    runs_.push_back({at, position, 1});
}

void SpokenText::Mark(QChar c) {
    text_.append(c);
}

int SpokenText::ToDocument(int offset) const {
    // The last run that starts at or before offset.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), offset,
                               [](int o, const Run& r) { return o < r.spoken; });
    if (it == runs_.begin())
        return runs_.empty() ? 0 : runs_.front().document;
    --it;
    if (offset < it->spoken + it->length)
        return it->document + (offset - it->spoken);
    const auto next = std::next(it);
    return next == runs_.end() ? it->document + it->length : next->document;
}

int SpokenText::FromDocument(int position) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), position,
                               [](int p, const Run& r) { return p < r.document; });
    if (it == runs_.begin())
        return runs_.empty() ? 0 : runs_.front().spoken;
    --it;
    if (position < it->document + it->length)
        return it->spoken + (position - it->document);
    const auto next = std::next(it);
    return next == runs_.end() ? int(text_.size()) : next->spoken;
}
