// The one rule by which the viewer's find and the course search match text.
#include "reading/TextMatch.h"

#include <QByteArray>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char* name;
    const char16_t* needle;
    const char16_t* text;
    qsizetype from;
    qsizetype expected;
};

class TextMatchRule : public ::testing::TestWithParam<MatchCase> {};

// A small alphabet of one byte a character for the same cases kept narrow.
std::array<char16_t, 256> Alphabet() {
    std::array<char16_t, 256> a{};
    for (int b = 0; b < 128; ++b)
        a[std::size_t(b)] = char16_t(b);
    for (int b = 128; b < 192; ++b)
        a[std::size_t(b)] = char16_t(0x0410 + b - 128); // А..я
    const char16_t more[] = {u'Ё', u'ё', u'\u212A', u'ς', u'Σ', u'\u2029', u'\u2028'};
    for (std::size_t i = 0; i < std::size(more); ++i)
        a[192 + i] = more[i];
    return a;
}

TEST_P(TextMatchRule, FindsWhereTheRuleSays) {
    const MatchCase& c = GetParam();
    const TextMatch match{QStringView(c.needle)};
    const QStringView text(c.text);
    EXPECT_EQ(match.IndexIn(text, c.from), c.expected);

    // The same over the text kept one byte a character, where the alphabet holds it.
    const std::array<char16_t, 256> alphabet = Alphabet();
    QByteArray narrow;
    for (QChar ch : text) {
        const auto at = std::find(alphabet.begin(), alphabet.end(), ch.unicode());
        if (at == alphabet.end())
            return;
        narrow += char(at - alphabet.begin());
    }
    EXPECT_EQ(match.ForAlphabet(alphabet).IndexIn(narrow, c.from), c.expected) << "narrow";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextMatchRule,
    ::testing::Values(MatchCase{"EFindsYo", u"елка", u"Ёлка стоит", 0, 0},
                      MatchCase{"EFindsE", u"елка", u"на елке елка", 0, 8},
                      MatchCase{"YoFindsOnlyYo", u"ёлка", u"елка, Елка", 0, -1},
                      MatchCase{"YoFindsYoAnyCase", u"ёлк", u"на ЁЛКЕ", 0, 3},
                      MatchCase{"CapitalEFindsSmallYo", u"Е", u"ё", 0, 0},
                      MatchCase{"CapitalYoNotSmallE", u"Ё", u"е", 0, -1},
                      MatchCase{"EInsideTheWord", u"свекла", u"Свёкла", 0, 0},
                      MatchCase{"MixedNeedle", u"ёЖ", u"ежи ЁЖИ", 0, 4},
                      MatchCase{"LatinCase", u"ABC", u"xabc", 0, 1},
                      MatchCase{"KelvinSign", u"k", u"\u212A", 0, 0},
                      MatchCase{"FinalSigma", u"Σ", u"ς", 0, 0},
                      MatchCase{"FromSkipsEarlier", u"аа", u"аааа", 1, 1},
                      MatchCase{"FromPastTheEnd", u"а", u"аа", 2, -1},
                      MatchCase{"NeedleLongerThanText", u"абв", u"аб", 0, -1},
                      MatchCase{"EmptyNeedle", u"", u"abc", 0, -1},
                      MatchCase{"NoMatchAcrossParagraphs", u"а\u2029б", u"а\u2029б", 0, -1},
                      MatchCase{"NoMatchAcrossLines", u"а\u2028б", u"а\u2028б", 0, -1},
                      MatchCase{"SupplementaryCase", u"\U00010428", u"x\U00010400", 0, 1},
                      MatchCase{"SupplementaryNotInsidePair", u"\U00010428x",
                                u"\U00010400y\U00010400X", 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
