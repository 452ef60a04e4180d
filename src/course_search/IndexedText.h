#pragma once

#include "course_search/CourseHits.h"
#include "reading/TextMatch.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

// A document's text as the index keeps it: one byte a character when every character is
// in the narrow alphabet (Windows-1251, with the paragraph and line separators and the
// object character in place of three control characters that document text never holds),
// else as it is, UTF-16. A course in Russian or English takes half the memory so.
class IndexedText {
public:
    IndexedText() = default;
    explicit IndexedText(const QString& text);

    static const std::array<char16_t, 256>& Alphabet();

    bool IsNarrow() const { return !narrow_.isNull(); }
    qsizetype Length() const { return IsNarrow() ? narrow_.size() : wide_.size(); }
    qsizetype Bytes() const;

    // Counts the matches, in order and not overlapping; the first `keep` of them go into
    // `lines` with their excerpts and ordinals. `narrow` is match.ForAlphabet(Alphabet()).
    int Find(const TextMatch& match, const TextMatch::Narrow& narrow, int keep,
             std::vector<MatchLine>& lines) const;

private:
    MatchLine NarrowExcerpt(qsizetype at, qsizetype length) const;

    QByteArray narrow_;
    QString wide_;
};
