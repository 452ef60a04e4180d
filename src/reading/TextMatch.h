#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <vector>

// The program's one rule for finding a text, used by the viewer's find and the course
// search alike: letters match without regard to case (Unicode simple case folding,
// Cyrillic included), and since Russian text often writes е for ё, an е of the needle
// finds е and ё while an ё finds only ё. A match lies within one paragraph: a needle that
// holds a line or paragraph break finds nothing, so text joined by such breaks is never
// matched across them. A match is always as long as the needle.
class TextMatch {
public:
    explicit TextMatch(QStringView needle = {});

    bool FindsNothing() const { return needle_.isEmpty(); }
    const QString& Needle() const { return needle_; }
    qsizetype Length() const { return needle_.size(); }

    // Where the first match at or after `from` starts, or -1.
    qsizetype IndexIn(QStringView text, qsizetype from = 0) const;

    // The same rule over text kept one byte a character, byte b standing for alphabet[b]
    // (half the memory of UTF-16 for text that fits such an alphabet).
    class Narrow {
    public:
        qsizetype IndexIn(QByteArrayView text, qsizetype from = 0) const;

    private:
        friend class TextMatch;
        // For each character of the needle, the bytes that match it; none: nothing matches.
        std::vector<std::array<bool, 256>> accepts_;
    };
    Narrow ForAlphabet(const std::array<char16_t, 256>& alphabet) const;

private:
    qsizetype IndexInWide(QStringView text, qsizetype from) const;
    bool MatchesAt(QStringView text, qsizetype at) const;

    QString needle_;    // as given; empty when it finds nothing
    QString folded_;    // the needle case-folded, unit by unit (no surrogates in it)
    bool wide_ = false; // the needle holds characters outside the Basic Multilingual Plane
    // The text units that may start a match, repeated to fill the four.
    std::array<char16_t, 4> first_{};
    bool manyFirst_ = false; // more than four: the fold table decides
};
