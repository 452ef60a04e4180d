#include "course_search/IndexedText.h"

#include "base/CodePage.h"
#include "course_search/CourseIndex.h"

#include <memory>

namespace {

// Three control characters that a document's blocks never hold stand for the separators and
// the object character there.
constexpr unsigned char kParagraphByte = 0x0A;
constexpr unsigned char kLineByte = 0x0B;
constexpr unsigned char kObjectByte = 0x0C;

// The byte of each BMP character in the alphabet, -1 for those without one.
const short* ByteTable() {
    static const std::unique_ptr<short[]> table = [] {
        auto t = std::make_unique<short[]>(0x10000);
        for (int u = 0; u < 0x10000; ++u)
            t[u] = -1;
        const std::array<char16_t, 256>& alphabet = IndexedText::Alphabet();
        for (int b = 255; b >= 0; --b)
            t[alphabet[std::size_t(b)]] = short(b);
        return t;
    }();
    return table.get();
}

} // namespace

const std::array<char16_t, 256>& IndexedText::Alphabet() {
    static const std::array<char16_t, 256> alphabet = [] {
        std::array<char16_t, 256> a{};
        for (int b = 0; b < 256; ++b)
            a[std::size_t(b)] = Cp1251ToUnicode(static_cast<unsigned char>(b));
        a[kParagraphByte] = QChar::ParagraphSeparator;
        a[kLineByte] = QChar::LineSeparator;
        a[kObjectByte] = QChar::ObjectReplacementCharacter;
        return a;
    }();
    return alphabet;
}

IndexedText::IndexedText(const QString& text) {
    const short* bytes = ByteTable();
    QByteArray narrow(text.size(), Qt::Uninitialized);
    char* out = narrow.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const short b = bytes[text[i].unicode()];
        if (b < 0) {
            wide_ = text;
            wide_.squeeze();
            return;
        }
        out[i] = char(b);
    }
    narrow_ = narrow.isNull() ? QByteArray("") : std::move(narrow);
}

qsizetype IndexedText::Bytes() const {
    return IsNarrow() ? narrow_.capacity() : wide_.capacity() * qsizetype(sizeof(QChar));
}

int IndexedText::Find(const TextMatch& match, const TextMatch::Narrow& narrow, int keep,
                      std::vector<MatchLine>& lines) const {
    int count = 0;
    const qsizetype length = match.Length();
    auto found = [&](MatchLine line) {
        if (count < keep) {
            line.ordinal = count;
            lines.push_back(std::move(line));
        }
        ++count;
    };
    if (IsNarrow()) {
        for (qsizetype at = narrow.IndexIn(narrow_); at >= 0;
             at = narrow.IndexIn(narrow_, at + length))
            found(count < keep ? NarrowExcerpt(at, length) : MatchLine{});
    } else {
        for (qsizetype at = match.IndexIn(wide_); at >= 0; at = match.IndexIn(wide_, at + length))
            found(count < keep ? MatchExcerpt(wide_, at, length) : MatchLine{});
    }
    return count;
}

// The excerpt from a stretch of the paragraph around the match, decoded: its ends are the
// paragraph's, or far enough from the match that the excerpt is cut before them.
MatchLine IndexedText::NarrowExcerpt(qsizetype at, qsizetype length) const {
    const qsizetype reach = kExcerptReach + 1;
    qsizetype begin = at;
    while (begin > 0 && at - begin < reach && narrow_[begin - 1] != char(kParagraphByte))
        --begin;
    qsizetype end = at + length;
    while (end < narrow_.size() && end - (at + length) < reach &&
           narrow_[end] != char(kParagraphByte))
        ++end;
    QString stretch(end - begin, Qt::Uninitialized);
    const std::array<char16_t, 256>& alphabet = Alphabet();
    for (qsizetype i = begin; i < end; ++i)
        stretch[i - begin] = QChar(alphabet[static_cast<unsigned char>(narrow_[i])]);
    return MatchExcerpt(stretch, at - begin, length);
}
