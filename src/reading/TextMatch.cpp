#include "reading/TextMatch.h"

#include <QChar>
#include <memory>

namespace {

constexpr char16_t kSmallE = u'\u0435';  // е
constexpr char16_t kSmallYo = u'\u0451'; // ё

// The case folding of every unit of the Basic Multilingual Plane (surrogates stay as they
// are): one look-up per character in the search loop.
const char16_t* FoldTable() {
    static const std::unique_ptr<char16_t[]> table = [] {
        auto t = std::make_unique<char16_t[]>(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u)
            t[u] = QChar::isSurrogate(u) ? char16_t(u) : char16_t(QChar::toCaseFolded(u));
        return t;
    }();
    return table.get();
}

// A folded needle character against a folded text character.
inline bool Same(char16_t needle, char16_t text) {
    return needle == text || (needle == kSmallE && text == kSmallYo);
}

bool HoldsBreak(QStringView needle) {
    for (QChar c : needle)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

char32_t FoldedCodePoint(QStringView text, qsizetype& i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
    ++i;
    return QChar::toCaseFolded(c);
}

} // namespace

TextMatch::TextMatch(QStringView needle) {
    if (needle.isEmpty() || HoldsBreak(needle))
        return;
    needle_ = needle.toString();
    const char16_t* fold = FoldTable();
    folded_.resize(needle.size());
    for (qsizetype i = 0; i < needle.size(); ++i) {
        folded_[i] = QChar(fold[needle[i].unicode()]);
        wide_ = wide_ || needle[i].isSurrogate();
    }
    if (wide_)
        return;
    // Every unit that folds to the needle's first one (for е, those that fold to ё too).
    int count = 0;
    const char16_t head = folded_[0].unicode();
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (!Same(head, fold[u]))
            continue;
        if (count < int(first_.size()))
            first_[count] = char16_t(u);
        ++count;
    }
    manyFirst_ = count > int(first_.size());
    for (int i = count; i < int(first_.size()); ++i)
        first_[i] = first_[0];
}

bool TextMatch::MatchesAt(QStringView text, qsizetype at) const {
    const char16_t* fold = FoldTable();
    const char16_t* t = reinterpret_cast<const char16_t*>(text.data()) + at;
    const char16_t* n = reinterpret_cast<const char16_t*>(folded_.constData());
    for (qsizetype j = 1; j < folded_.size(); ++j)
        if (!Same(n[j], fold[t[j]]))
            return false;
    return true;
}

qsizetype TextMatch::IndexIn(QStringView text, qsizetype from) const {
    if (needle_.isEmpty() || from < 0)
        return -1;
    if (wide_)
        return IndexInWide(text, from);
    const qsizetype last = text.size() - folded_.size(); // the last place a match may start
    const char16_t* t = reinterpret_cast<const char16_t*>(text.data());
    if (manyFirst_) {
        const char16_t* fold = FoldTable();
        const char16_t head = folded_[0].unicode();
        for (qsizetype i = from; i <= last; ++i)
            if (Same(head, fold[t[i]]) && MatchesAt(text, i))
                return i;
        return -1;
    }
    const char16_t a = first_[0], b = first_[1], c = first_[2], d = first_[3];
    for (qsizetype i = from; i <= last; ++i) {
        const char16_t u = t[i];
        if ((u == a || u == b || u == c || u == d) && MatchesAt(text, i))
            return i;
    }
    return -1;
}

// A needle with characters past the Basic Multilingual Plane: compared code point by code
// point (their folding keeps them there, so the match is still the needle's length).
qsizetype TextMatch::IndexInWide(QStringView text, qsizetype from) const {
    for (qsizetype start = from; start + needle_.size() <= text.size(); ++start) {
        if (text[start].isLowSurrogate())
            continue;
        qsizetype i = start;
        qsizetype j = 0;
        bool same = true;
        while (same && j < needle_.size() && i < text.size()) {
            const char32_t n = FoldedCodePoint(needle_, j);
            const char32_t c = FoldedCodePoint(text, i);
            same = n == c || (n == kSmallE && c == kSmallYo);
        }
        if (same && j == needle_.size() && i - start == needle_.size())
            return start;
    }
    return -1;
}

TextMatch::Narrow TextMatch::ForAlphabet(const std::array<char16_t, 256>& alphabet) const {
    Narrow narrow;
    if (needle_.isEmpty() || wide_)
        return narrow; // a needle past the BMP has no byte of the alphabet
    const char16_t* fold = FoldTable();
    narrow.accepts_.resize(std::size_t(folded_.size()));
    for (qsizetype j = 0; j < folded_.size(); ++j) {
        bool any = false;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = alphabet[std::size_t(b)];
            const bool same = !QChar::isSurrogate(c) && Same(folded_[j].unicode(), fold[c]);
            narrow.accepts_[std::size_t(j)][std::size_t(b)] = same;
            any = any || same;
        }
        if (!any) {
            narrow.accepts_.clear();
            break;
        }
    }
    return narrow;
}

qsizetype TextMatch::Narrow::IndexIn(QByteArrayView text, qsizetype from) const {
    const qsizetype n = qsizetype(accepts_.size());
    if (n == 0 || from < 0)
        return -1;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const std::array<bool, 256>& first = accepts_[0];
    for (qsizetype i = from, last = text.size() - n; i <= last; ++i) {
        if (!first[t[i]])
            continue;
        qsizetype j = 1;
        while (j < n && accepts_[std::size_t(j)][t[i + j]])
            ++j;
        if (j == n)
            return i;
    }
    return -1;
}
