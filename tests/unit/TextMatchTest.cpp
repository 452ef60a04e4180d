// The one rule by which the viewer's find and the course search match text.
#include "reading/TextMatch.h"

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

TEST_P(TextMatchRule, FindsWhereTheRuleSays) {
    const MatchCase& c = GetParam();
    const TextMatch match{QStringView(c.needle)};
    EXPECT_EQ(match.IndexIn(QStringView(c.text), c.from), c.expected);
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
