// The RTF reader below the document: what text, formats and structure it hands out.
#include "RichTextRecordingSink.h"

#include "richtext/RtfControlWords.h"
#include "richtext/RtfTokenizer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Failures show the text, not its code units.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Kind = RecordingSink::Event::Kind;

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(LABDESK_TEST_DATA "/rtf/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

struct TextCase {
    const char* name;
    QByteArray rtf;
    QString text; // RecordingSink::Flat()
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReaderText, ShowsTheTextAWordProcessorShows) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ReadRtf(c.rtf).sink.Flat(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, ReaderText,
    ::testing::Values(
        TextCase{"plain", "{\\rtf1 Hello}", u"Hello"_s},
        TextCase{"ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
                 u"Привет"_s},
        TextCase{"ansi defaults to 1252", "{\\rtf1\\ansi \\'e9\\'80}", u"é€"_s},
        TextCase{"fcharset 204 over ansicpg 1252",
                 "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset0 "
                 "Arial;}}\\f0 \\'cf\\f1\\'cf}",
                 u"ПÏ"_s},
        TextCase{"fcharset 238 161 162 177 178 186",
                 "{\\rtf1{\\fonttbl{\\f1\\fcharset238 A;}{\\f2\\fcharset161 A;}{\\f3\\fcharset162 "
                 "A;}{\\f4\\fcharset177 A;}{\\f5\\fcharset178 A;}{\\f6\\fcharset186 A;}}"
                 "\\f1\\'b9\\f2\\'e1\\f3\\'f0\\f4\\'e0\\f5\\'c7\\f6\\'e0}",
                 u"ąαğאاą"_s},
        TextCase{"cpg in the font table", "{\\rtf1{\\fonttbl{\\f0\\cpg866 T;}}\\f0\\'8f}", u"П"_s},
        TextCase{"symbol fonts draw their glyphs",
                 "{\\rtf1{\\fonttbl{\\f0\\ftech\\fcharset2 Symbol;}{\\f1\\fnil\\fcharset2 "
                 "Wingdings;}}\\f0 pa\\'b3\\u-3913?\\f1\\'a7\\'fcA}",
                 u"πα≥•▪✓A"_s},
        TextCase{
            "Symbol declared ANSI still draws its glyphs",
            "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fnil\\fcharset0 Symbol;}}\\pard{\\*\\pn"
            "\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720 a\\par\\pard\\f1\\'b7}",
            u"•\ta\n•"_s},
        TextCase{"double-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", u"あ"_s},
        TextCase{
            "Mac code pages",
            "{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset77 R;}{\\f1\\fcharset89 C;}{\\f2\\fcharset78 J;}"
            "{\\f3\\fcharset81 T;}}\\f0\\'8e\\'a5\\f1\\'80\\'df\\f2\\'82\\'a0\\f3\\'a4\\'40}",
            u"é•Аяあ一"_s},
        TextCase{"ansicpg10001", "{\\rtf1\\ansi\\ansicpg10001 \\'82\\'a0}", u"あ"_s},
        TextCase{"symbol font with a double-byte charset",
                 "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}{\\f1\\fnil"
                 "\\fcharset128 OpenSymbol;}}\\f1\\'96 item\\f0\\'82\\'a0}",
                 u"– itemあ"_s},
        TextCase{"unicode with fallback", "{\\rtf1\\uc1\\u1055?\\u1088?}", u"Пр"_s},
        TextCase{"negative unicode and surrogate pair", "{\\rtf1\\u-10179?\\u-8704?\\u-4064?}",
                 QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xF020)},
        TextCase{"uc0", "{\\rtf1\\uc0\\u1055\\u1088 x}", u"Прx"_s},
        TextCase{"uc2 with hex fallback", "{\\rtf1\\uc2\\u1055\\'3f\\'3fz}", u"Пz"_s},
        TextCase{"uc is scoped to its group", "{\\rtf1{\\uc2\\u1055??}\\u1088?}", u"Пр"_s},
        TextCase{"fallback ends at a group", "{\\rtf1\\uc3\\u1055{a}b}", u"Пab"_s},
        TextCase{"symbols",
                 "{\\rtf1 \\~\\_\\-\\{\\}\\\\\\tab\\emdash\\endash\\bullet\\lquote\\rquote"
                 "\\ldblquote\\rdblquote}",
                 u"\u00A0\u2011\u00AD{}\\\t—–•‘’“”"_s},
        TextCase{"line and par", "{\\rtf1 a\\line b\\par c}", u"a\u2028b\nc"_s},
        TextCase{"backslash before a raw line break is par", "{\\rtf1 a\\\r\nb}", u"a\nb"_s},
        TextCase{"raw CR and LF are no text", "{\\rtf1 a\r\nb\rc\nd}", u"abcd"_s},
        TextCase{"bin skipped", "{\\rtf1 a\\bin4 {}\\\\b}", u"ab"_s},
        TextCase{"hidden text", "{\\rtf1 a{\\v hidden}b\\v c\\v0 d}", u"abd"_s},
        TextCase{"upr shows ud", "{\\rtf1{\\upr{ansi\\par}{\\*\\ud{uni\\par}}}}", u"uni\n"_s},
        TextCase{"text after the document", "{\\rtf1 a}b", u"a"_s},
        TextCase{"NUL and control bytes", QByteArray("{\\rtf1 a") + '\0' + "b\x01\\'00\\'0dc}",
                 u"abc"_s},
        TextCase{"structural characters from \\u",
                 "{\\rtf1 \\u8233?\\u-560?\\u-559?\\u-4?\\u10?\\u13?x}",
                 u"\uFFFD\uFFFD\uFFFD\uFFFDx"_s},
        TextCase{"unpaired surrogates", "{\\rtf1 \\u-10179?a\\u-8704?}", u"\uFFFDa\uFFFD"_s},
        TextCase{"unknown words and star groups",
                 "{\\rtf1 \\foo a{\\bar b}{\\*\\baz c}{\\*\\fldinst d}e}", u"abe"_s},
        TextCase{"star before a known word skips only the word",
                 "{\\rtf1{\\*\\b a}{\\*\\par b}{\\*\\unknown c}d}", u"abd"_s},
        TextCase{"pntext and listtext are list markers",
                 "{\\rtf1{\\pntext 1.\\tab}one{\\listtext\\pard\\plain \\bullet\\tab}two}",
                 u"1.\tone•\ttwo"_s}));

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderText,
    ::testing::Values(
        TextCase{"fields and objects", Fixture("fields_objects.rtf"), u"link pic inc objy\n"_s},
        TextCase{"notes follow the text, after a rule", Fixture("footnotes.rtf"),
                 u"First1, then2 and i.\ncell3|#Last\n\n1 One note.\n2 Two bold "
                 u"notes.\nWith a second paragraph.\ni An endnote.\n3 In a cell.\n"_s},
        TextCase{"text boxes where they are anchored", Fixture("text_boxes.rtf"),
                 u"before box one\nsecond line\n after\nx|in the cell\n|#end"_s},
        TextCase{"old-style numbering without pntext", Fixture("old_numbering.rtf"),
                 u"•\tapple\n•\tpear\n1.\tone\n2.\ttwo\n(iii)\t three\nplain\nA.\t A item\n"
                 u"9.\t given\n"_s},
        TextCase{"nested tables", Fixture("nested_tables.rtf"),
                 u"outer|in a[c]deep[c][r][c][r]written inside[c][r]after|#end\n"_s},
        TextCase{"a shape's picture is not shown again from its object's result",
                 Fixture("shape_object_result.rtf"), u"a[P]\nb\nc[P] in a box\nd\n"_s},
        TextCase{"a star inside a group keeps its text", Fixture("star_in_group.rtf"),
                 u"The quick brown fox\n"_s},
        TextCase{"list definitions outside the list table", Fixture("list_outside_table.rtf"),
                 u"1.\titem\nafter word\n"_s},
        TextCase{"lists and unicode", Fixture("lists_unicode.rtf"),
                 u"•\tfirst\n1.\tsecond\nЯБ"_s + QString::fromUtf8("\xF0\x9F\x98\x80") +
                     u" end\n"_s}));

INSTANTIATE_TEST_SUITE_P(
    Robustness, ReaderText,
    ::testing::Values(
        TextCase{"truncated inside a group", "{\\rtf1 a{\\b b", u"ab"_s},
        TextCase{"truncated inside a control word", "{\\rtf1 a\\par", u"a\n"_s},
        TextCase{"lone backslash at the end", "{\\rtf1 a\\", u"a"_s},
        TextCase{"extra closing braces", "{\\rtf1 a}}}b", u"a"_s},
        TextCase{"odd hex at the end", "{\\rtf1 a\\'4", u"a"_s},
        TextCase{"non-hex after \\'", "{\\rtf1 a\\'zz}", u"azz"_s},
        TextCase{"bin longer than the file", "{\\rtf1 a\\bin99999999999 xyz}", u"a"_s},
        TextCase{"negative bin", "{\\rtf1 a\\bin-5 b}", u"ab"_s},
        TextCase{"huge numbers", "{\\rtf1\\fs999999999999999999999 a\\u99999999999999999?b}",
                 u"ab"_s},
        TextCase{"star group cut short", "{\\rtf1 a{\\*\\foo b", u"a"_s},
        TextCase{"word longer than any", "{\\rtf1 \\" + QByteArray(5000, 'x') + " a}", u"a"_s}));

TEST(ReaderDepth, DeepNestingDegradesWithoutRecursion) {
    const int depth = 200000;
    QByteArray rtf = "{\\rtf1 a";
    rtf += QByteArray(depth, '{') + "\\b b" + QByteArray(depth, '}') + "c}";
    const ReadResult r = ReadRtf(rtf);
    EXPECT_EQ(r.sink.Flat(), u"abc"_s);
    // The deepest state is kept for the groups past the bound and restored after them.
    EXPECT_TRUE(r.sink.RunWith(u"b"_s)->format.bold);
    EXPECT_FALSE(r.sink.RunWith(u"c"_s)->format.bold);
    EXPECT_FALSE(r.diagnostics.empty());
}

TEST(ReaderDepth, UnclosedDeepNestingStillEnds) {
    const QByteArray rtf = "{\\rtf1 a" + QByteArray(100000, '{') + "b";
    EXPECT_EQ(ReadRtf(rtf).sink.Flat(), u"ab"_s);
}

TEST(ReaderDiagnostics, StructuralFaultsAreReportedWithTheirPosition) {
    const ReadResult r = ReadRtf("{\\rtf1 a\\'4x{b");
    ASSERT_GE(r.diagnostics.size(), 2u);
    EXPECT_EQ(r.diagnostics[0].offset, 8);      // the incomplete \'
    EXPECT_EQ(r.diagnostics.back().offset, 14); // the end of the file
}

// What a course author is told about a document that is shown only in part.
struct DiagnosticCase {
    const char* name;
    QByteArray rtf;
    const char* message; // a part of the one diagnostic expected, or nullptr for none
};

void PrintTo(const DiagnosticCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderReports : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(ReaderReports, WhatIsShownOnlyInPart) {
    const DiagnosticCase& c = GetParam();
    const ReadResult r = ReadRtf(c.rtf);
    if (!c.message) {
        EXPECT_TRUE(r.diagnostics.empty()) << r.diagnostics.front().message.toStdString();
        return;
    }
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_TRUE(r.diagnostics[0].message.contains(QLatin1String(c.message)))
        << r.diagnostics[0].message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderReports,
    ::testing::Values(
        DiagnosticCase{"closed by its own brace", "{\\rtf1 a{\\b b}}\r\n", nullptr},
        DiagnosticCase{"unbalanced", "{\\rtf1 a{\\b b}", "end of file inside a group"},
        DiagnosticCase{"metafile picture", "{\\rtf1 a{\\pict\\wmetafile8 0102}}",
                       "cannot be shown"},
        DiagnosticCase{"a metafile behind a shown picture is passed over",
                       "{\\rtf1 {\\*\\shppict{\\pict\\pngblip 0102}}"
                       "{\\nonshppict{\\pict\\wmetafile8 0102}}}",
                       nullptr},
        DiagnosticCase{"a metafile alone is not",
                       "{\\rtf1 {\\nonshppict{\\pict\\wmetafile8 0102}}}", "cannot be shown"},
        DiagnosticCase{"unknown code page", "{\\rtf1\\ansi\\ansicpg1361 \\'c1}", "code page 1361"},
        DiagnosticCase{"known code page", "{\\rtf1\\ansi\\ansicpg1250 \\'c1}", nullptr}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(ReaderCodePages, EightBitTextIsToldByTheCodePageItWasReadIn) {
    const auto pages = [](QByteArrayView rtf) {
        RecordingSink sink;
        RtfReader reader(sink);
        reader.Read(rtf);
        return reader.EightBitCodePages();
    };
    using V = std::vector<int>;
    EXPECT_EQ(pages("{\\rtf1\\ansi plain ASCII \\u1055?}"), V{});
    EXPECT_EQ(pages("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}"), V{1251});
    EXPECT_EQ(pages("{\\rtf1\\ansi \\'cf raw \xCF}"), V{1252});
    // A font's charset decides, and a symbol font's bytes are no text of a code page.
    EXPECT_EQ(pages("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset2 Symbol;}}"
                    "\\f0\\'cf\\f1\\'b7}"),
              V{1251});
    // The \\u fallback is skipped, not read.
    EXPECT_EQ(pages("{\\rtf1\\ansi\\uc1\\u1055\\'cf}"), V{});
}

TEST(ReaderDetect, RtfIsToldByItsFirstBytes) {
    EXPECT_EQ(RtfStart("{\\rtf1 x}"), 0);
    EXPECT_EQ(RtfStart("{\\rtf"), 0);
    EXPECT_EQ(RtfStart("\xEF\xBB\xBF{\\rtf1 x}"), 3);
    EXPECT_EQ(RtfStart(" {\\rtf1 x}"), -1);
    EXPECT_EQ(RtfStart("\r\n{\\rtf1 x}"), -1);
    EXPECT_EQ(RtfStart("{\\RTF1 x}"), -1);
    EXPECT_EQ(RtfStart("{\\rt"), -1);
    EXPECT_EQ(RtfStart(""), -1);
}

struct FormatCase {
    const char* name;
    QByteArray rtf;
    QString fragment;
    RtfCharFormat expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

RtfCharFormat Fmt(std::function<void(RtfCharFormat&)> change) {
    RtfCharFormat f;
    f.family = u"Arial"_s;
    f.hint = QFont::SansSerif;
    change(f);
    return f;
}

class ReaderFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReaderFormat, ResolvesTheRunFormat) {
    const FormatCase& c = GetParam();
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern "
                            "Courier New;}{\\f2\\froman\\fcharset204 Times New Roman CYR;}}"
                            "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}";
    const ReadResult r = ReadRtf(head + c.rtf + "}");
    const RecordingSink::TextRun* run = r.sink.RunWith(c.fragment);
    ASSERT_NE(run, nullptr) << r.sink.Flat().toStdString();
    const RtfCharFormat& f = run->format;
    const RtfCharFormat& e = c.expected;
    EXPECT_EQ(f.family, e.family);
    EXPECT_EQ(f.hint, e.hint);
    EXPECT_EQ(f.halfPoints, e.halfPoints);
    EXPECT_EQ(f.bold, e.bold);
    EXPECT_EQ(f.italic, e.italic);
    EXPECT_EQ(f.underline, e.underline);
    EXPECT_EQ(f.strike, e.strike);
    EXPECT_EQ(f.vertical, e.vertical);
    EXPECT_EQ(f.raise, e.raise);
    EXPECT_EQ(f.hasForeground, e.hasForeground);
    if (e.hasForeground) {
        EXPECT_EQ(f.foreground, e.foreground);
    }
    EXPECT_EQ(f.hasBackground, e.hasBackground);
    if (e.hasBackground) {
        EXPECT_EQ(f.background, e.background);
    }
}

using VA = RtfCharFormat::VerticalAlign;
INSTANTIATE_TEST_SUITE_P(
    Characters, ReaderFormat,
    ::testing::Values(
        FormatCase{"default", "x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"bold", "{\\b x}", u"x"_s, Fmt([](auto& f) { f.bold = true; })},
        FormatCase{"bold off", "\\b\\b0 x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"group restores", "{\\b a}x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"italic", "\\i x", u"x"_s, Fmt([](auto& f) { f.italic = true; })},
        FormatCase{"underline", "\\ul x", u"x"_s, Fmt([](auto& f) { f.underline = true; })},
        FormatCase{"double underline", "\\uldb x", u"x"_s,
                   Fmt([](auto& f) { f.underline = true; })},
        FormatCase{"wave underline", "\\ulwave x", u"x"_s,
                   Fmt([](auto& f) { f.underline = true; })},
        FormatCase{"ulnone", "\\ul\\ulnone x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"ul0", "\\ul\\ul0 x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"strike", "\\strike x", u"x"_s, Fmt([](auto& f) { f.strike = true; })},
        FormatCase{"size", "\\fs32 x", u"x"_s, Fmt([](auto& f) { f.halfPoints = 32; })},
        FormatCase{"size without number", "\\fs32\\fs x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"size clamped", "\\fs99999 x", u"x"_s,
                   Fmt([](auto& f) { f.halfPoints = 3276; })},
        FormatCase{"super", "\\super x", u"x"_s, Fmt([](auto& f) { f.vertical = VA::Super; })},
        FormatCase{"sub", "\\sub x", u"x"_s, Fmt([](auto& f) { f.vertical = VA::Sub; })},
        FormatCase{"nosupersub", "\\sub\\nosupersub x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"up", "\\up4 x", u"x"_s, Fmt([](auto& f) { f.raise = 4; })},
        FormatCase{"up without number", "\\up x", u"x"_s, Fmt([](auto& f) { f.raise = 6; })},
        FormatCase{"dn", "\\dn3 x", u"x"_s, Fmt([](auto& f) { f.raise = -3; })},
        FormatCase{"up0 ends it", "\\up4\\up0 x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"colour", "\\cf1 x", u"x"_s, Fmt([](auto& f) {
                       f.hasForeground = true;
                       f.foreground = qRgb(255, 0, 0);
                   })},
        FormatCase{"automatic colour", "\\cf1\\cf0 x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"colour out of range", "\\cf77 x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"negative colour", "\\cf-1 x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"highlight", "\\highlight2 x", u"x"_s, Fmt([](auto& f) {
                       f.hasBackground = true;
                       f.background = qRgb(0, 128, 255);
                   })},
        FormatCase{"cb", "\\cb1 x", u"x"_s, Fmt([](auto& f) {
                       f.hasBackground = true;
                       f.background = qRgb(255, 0, 0);
                   })},
        FormatCase{"font family", "\\f1 x", u"x"_s, Fmt([](auto& f) {
                       f.family = u"Courier New"_s;
                       f.hint = QFont::TypeWriter;
                   })},
        FormatCase{"code page suffix dropped", "\\f2 x", u"x"_s, Fmt([](auto& f) {
                       f.family = u"Times New Roman"_s;
                       f.hint = QFont::Serif;
                   })},
        FormatCase{"font out of range is the default", "\\f9 x", u"x"_s, Fmt([](auto&) {})},
        FormatCase{"plain resets", "\\f1\\b\\i\\ul\\fs40\\cf1\\super\\plain x", u"x"_s,
                   Fmt([](auto&) {})},
        FormatCase{"hidden toggled back", "\\v a\\v0 x", u"x"_s, Fmt([](auto&) {})}));

TEST(ReaderFormatDefault, DeffGivesTheDefaultFont) {
    const ReadResult r =
        ReadRtf("{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\froman Times New Roman;}} x}");
    EXPECT_EQ(r.sink.RunWith(u"x"_s)->format.family, u"Times New Roman"_s);
    EXPECT_EQ(r.sink.defaultFont.family, u"Times New Roman"_s);
    EXPECT_EQ(r.sink.defaultFont.halfPoints, 24);
}

TEST(ReaderFormatDefault, SymbolFontTextTakesTheDefaultFamily) {
    // Linux's Symbol stand-in is symbol-encoded and would draw nothing of the mapped text.
    const ReadResult r = ReadRtf("{\\rtf1\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                                 "{\\f3\\ftech\\fcharset2 Symbol;}}\\f3 a}");
    const auto* run = r.sink.RunWith(u"α"_s);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->format.family, u"Times New Roman"_s);
    EXPECT_EQ(run->format.hint, QFont::Serif);
}

TEST(ReaderFormatDefault, FontNamesAreInTheirCodePage) {
    const ReadResult r = ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 \\'c0\\'f0\\'e8\\'e0"
                                 "\\'eb;}}\\f0 x}");
    EXPECT_EQ(r.sink.RunWith(u"x"_s)->format.family, u"Ариал"_s);
}

TEST(ReaderFormatDefault, FontTableWithoutInnerGroups) {
    const ReadResult r = ReadRtf("{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fmodern Courier;}"
                                 "\\f1 x}");
    EXPECT_EQ(r.sink.RunWith(u"x"_s)->format.family, u"Courier"_s);
}

TEST(ReaderParagraphs, ParagraphFormatsFromTheWordPadFixture) {
    const ReadResult r = ReadRtf(Fixture("wordpad_russian.rtf"));
    const auto paras = r.sink.Of(Kind::Paragraph);
    ASSERT_EQ(paras.size(), 5u);
    EXPECT_EQ(paras[0]->para.align, RtfParaFormat::Align::Center);
    const RtfParaFormat& p = paras[1]->para;
    EXPECT_EQ(p.align, RtfParaFormat::Align::Justify);
    EXPECT_EQ(p.firstIndent, 567);
    EXPECT_EQ(p.leftIndent, 284);
    EXPECT_EQ(p.rightIndent, 142);
    EXPECT_EQ(p.spaceBefore, 120);
    EXPECT_EQ(p.spaceAfter, 60);
    const RtfParaFormat& t = paras[2]->para;
    EXPECT_EQ(t.align, RtfParaFormat::Align::Left); // \pard resets
    ASSERT_EQ(t.tabs.size(), 2u);
    EXPECT_EQ(t.tabs[0], (RtfTabStop{1134, RtfTabStop::Kind::Left}));
    EXPECT_EQ(t.tabs[1], (RtfTabStop{5670, RtfTabStop::Kind::Right}));
    EXPECT_EQ(t.lineSpacing, -360);
    EXPECT_FALSE(t.lineMultiple);
    // \page ends its paragraph and breaks before the next.
    EXPECT_EQ(paras[3]->para.lineSpacing, 360);
    EXPECT_TRUE(paras[3]->para.lineMultiple);
    EXPECT_FALSE(paras[3]->para.pageBreakBefore);
    EXPECT_TRUE(paras[4]->para.pageBreakBefore);

    EXPECT_EQ(r.sink.Flat(), u"Лабораторная работа 1\nЦель: изучить синтакс RTF, x2 H2O.\n"
                             u"a\tb\tc\u2028d\ne\nf\n"_s);
    const auto* title = r.sink.RunWith(u"Лаборатор"_s);
    EXPECT_TRUE(title->format.bold);
    EXPECT_EQ(title->format.halfPoints, 28);
    EXPECT_EQ(title->format.family, u"Times New Roman"_s);
    EXPECT_TRUE(r.sink.RunWith(u"изучить"_s)->format.italic);
    const auto* red = r.sink.RunWith(u"синтакс"_s);
    EXPECT_TRUE(red->format.underline);
    EXPECT_EQ(red->format.foreground, qRgb(255, 0, 0));
    EXPECT_EQ(red->format.family, u"Arial"_s);
    EXPECT_TRUE(r.sink.RunWith(u"RTF"_s)->format.strike);
    EXPECT_EQ(r.sink.RunWith(u"2"_s)->format.vertical, RtfCharFormat::VerticalAlign::Super);
}

TEST(ReaderParagraphs, BordersAndShadingFromTheFixture) {
    const ReadResult r = ReadRtf(Fixture("paragraph_borders.rtf"));
    EXPECT_EQ(r.sink.Flat(), u"before\n\nnote one\nnote two\npink\nafter\n"_s);
    const auto paras = r.sink.Of(Kind::Paragraph);
    ASSERT_EQ(paras.size(), 6u);
    EXPECT_TRUE(paras[0]->para.box.IsEmpty());
    const RtfParaBox& rule = paras[1]->para.box;
    EXPECT_TRUE(rule.bottom.present);
    EXPECT_FALSE(rule.top.present);
    EXPECT_EQ(rule.bottom.width, 15);
    EXPECT_EQ(rule.bottom.space, 20);
    const RtfParaBox& note = paras[2]->para.box;
    for (const RtfBorder* b : {&note.top, &note.left, &note.bottom, &note.right}) {
        EXPECT_TRUE(b->present);
        EXPECT_EQ(b->style, RtfBorder::Style::Double);
        EXPECT_EQ(b->color, qRgb(255, 0, 0));
        EXPECT_EQ(b->space, 40);
    }
    EXPECT_TRUE(note.hasShading);
    EXPECT_EQ(note.shading, qRgb(0, 0, 255));
    EXPECT_TRUE(paras[3]->para.box == note); // the paragraph after \par keeps them
    const RtfParaBox& pink = paras[4]->para.box;
    EXPECT_EQ(pink.top.style, RtfBorder::Style::Dotted);
    EXPECT_EQ(pink.shading, qRgb(255, 204, 204)); // 20 % red over white
    EXPECT_TRUE(paras[5]->para.box.IsEmpty());
}

TEST(ReaderShapes, TextBoxInACellStaysInTheTable) {
    const ReadResult r = ReadRtf(Fixture("text_boxes.rtf"));
    const auto contexts = r.sink.Of(Kind::Context);
    ASSERT_EQ(contexts.size(), 3u); // out, into the table, out: the box's \pard is not
    EXPECT_TRUE(contexts[1]->inTable);
}

TEST(ReaderStar, AKnownWordAfterTheStarIsNotApplied) {
    const ReadResult r = ReadRtf("{\\rtf1{\\*\\b a}{\\*\\bin2 xyb}}");
    EXPECT_FALSE(r.sink.RunWith(u"a"_s)->format.bold);
    EXPECT_EQ(r.sink.Flat(), u"ab"_s); // \\bin's data is still not text
}

TEST(ReaderNotes, MarksAreSuperscriptAndTheRuleIsShort) {
    const ReadResult r = ReadRtf(Fixture("footnotes.rtf"));
    EXPECT_EQ(r.sink.RunWith(u"1"_s)->format.vertical, RtfCharFormat::VerticalAlign::Super);
    EXPECT_TRUE(r.sink.RunWith(u"bold"_s)->format.bold);
    const auto paras = r.sink.Of(Kind::Paragraph);
    const auto rule = std::find_if(paras.begin(), paras.end(),
                                   [](const auto* e) { return e->para.box.top.present; });
    ASSERT_NE(rule, paras.end());
    EXPECT_EQ((*rule)->para.box.width, 2880);
    // The table before the notes is closed, and the notes are not in it.
    const auto contexts = r.sink.Of(Kind::Context);
    ASSERT_FALSE(contexts.empty());
    EXPECT_FALSE(contexts.back()->inTable);
    // A note cut short still ends the note; the text goes on after it.
    EXPECT_EQ(ReadRtf("{\\rtf1 a{\\footnote b").sink.Flat(), u"a\n\nb\n"_s);
    EXPECT_EQ(ReadRtf("{\\rtf1 a\\chftn{\\footnote{\\footnote x}y}z").sink.Flat(), u"a1z\n\ny\n"_s);
    // Endnotes count apart from footnotes, in the digits their document asks for; the mark
    // before its note knows the note's kind from the words that open it, as Word writes them.
    const struct {
        const char* rtf;
        QString flat;
    } endnotes[] = {
        {"{\\rtf1 a{\\cs16\\super \\chftn {\\footnote \\ftnalt \\pard\\plain {\\chftn } e}}"
         "b{\\chftn}{\\footnote{\\chftn} f}}",
         u"a1b1\n\n1 e\n1 f\n"_s},
        {"{\\rtf1\\aftnnruc\\ftnnalc a\\chftn{\\footnote\\ftnalt\\chftn e}b\\chftn{\\footnote"
         "\\ftnalt\\chftn g}c\\chftn{\\footnote\\chftn f}}",
         u"aIbIIca\n\nIe\nIIg\naf\n"_s},
        // \ftnalt as the note's text begins is no longer among its opening words.
        {"{\\rtf1 a\\chftn{\\footnote x\\ftnalt}}", u"a1\n\nx\n"_s},
    };
    for (const auto& c : endnotes)
        EXPECT_EQ(ReadRtf(c.rtf).sink.Flat(), c.flat) << c.rtf;
}

TEST(ReaderParagraphs, TheLastParagraphNeedsNoPar) {
    for (const QByteArray& rtf :
         {QByteArray("{\\rtf1\\qc\\li720 last}"), QByteArray("{\\rtf1\\qc\\li720 last"),
          QByteArray("{\\rtf1\\qc\\li720 last{\\b")}) {
        const ReadResult r = ReadRtf(rtf);
        const auto finish = r.sink.Of(Kind::Finish);
        ASSERT_EQ(finish.size(), 1u);
        EXPECT_EQ(finish[0]->para.align, RtfParaFormat::Align::Center) << rtf.constData();
        EXPECT_EQ(finish[0]->para.leftIndent, 720);
        EXPECT_EQ(r.sink.Flat(), u"last"_s);
    }
}

TEST(ReaderTables, RowsCellsAndTheirDefinitions) {
    const ReadResult r = ReadRtf(Fixture("word_table.rtf"));
    EXPECT_EQ(r.sink.Flat(),
              u"before\na1|a2|a3\nsecond line|#b1|b2|#c1|n1[c]n2[c][r]|c3|#after\n"_s);
    const auto rows = r.sink.Of(Kind::Row);
    ASSERT_EQ(rows.size(), 3u);
    const RtfRowFormat& first = rows[0]->row;
    EXPECT_EQ(first.left, -108);
    EXPECT_EQ(first.gap, 108);
    ASSERT_EQ(first.cells.size(), 3u);
    EXPECT_EQ(first.cells[0].edge, 1392);
    EXPECT_EQ(first.cells[2].edge, 4392);
    // The row group before \row repeats the definitions; the cell's own win over the row's.
    EXPECT_TRUE(first.cells[0].top.present);
    EXPECT_EQ(first.cells[0].top.width, 30);
    EXPECT_EQ(first.cells[0].top.color, qRgb(255, 0, 0));
    EXPECT_EQ(rows[1]->row.cells.size(), 2u);
    const auto contexts = r.sink.Of(Kind::Context);
    ASSERT_EQ(contexts.size(), 3u);
    EXPECT_FALSE(contexts[0]->inTable);
    EXPECT_TRUE(contexts[1]->inTable);
    EXPECT_FALSE(contexts[2]->inTable);
}

TEST(ReaderTables, InnerRowLinesAreBetweenRowsAndBetweenCells) {
    const ReadResult r = ReadRtf("{\\rtf1\\trowd\\trbrdrh\\brdrs\\brdrw30\\trbrdrv\\brdrdash"
                                 "\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row}");
    const auto rows = r.sink.Of(Kind::Row);
    ASSERT_EQ(rows.size(), 1u);
    const RtfRowFormat& row = rows[0]->row;
    EXPECT_TRUE(row.between.present);
    EXPECT_EQ(row.between.width, 30);
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_FALSE(row.cells[0].left.present); // the vertical line is between cells only
    EXPECT_FALSE(row.cells[0].top.present);
    EXPECT_TRUE(row.cells[1].left.present);
    EXPECT_EQ(row.cells[1].left.style, RtfBorder::Style::Dashed);
}

TEST(ReaderTables, NestedRowsHaveTheirOwnDefinitionAndDepth) {
    const ReadResult r = ReadRtf(Fixture("nested_tables.rtf"));
    const auto nested = r.sink.Of(Kind::NestedRow);
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[0]->row.cells.size(), 1u);
    EXPECT_EQ(nested[1]->row.cells.size(), 2u);
    EXPECT_EQ(nested[1]->row.cells[1].edge, 2000);
    const auto cells = r.sink.Of(Kind::NestedCell);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0]->para.tableDepth, 2);
    EXPECT_EQ(cells[1]->para.tableDepth, 3);
    // The outer row's definition is its own, whatever the nested ones said.
    const auto rows = r.sink.Of(Kind::Row);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0]->row.cells.size(), 2u);
    EXPECT_EQ(rows[0]->row.cells[1].edge, 6000);
}

TEST(ReaderTables, CellBordersFromTheRowAndTheCell) {
    const ReadResult r =
        ReadRtf("{\\rtf1\\trowd\\trbrdrt\\brdrs\\brdrw20 \\clbrdrb\\brdrdb"
                "\\brdrw15 \\cellx1000\\clbrdrt\\brdrnone\\cellx2000\\intbl a\\cell"
                " b\\cell\\row}");
    const auto rows = r.sink.Of(Kind::Row);
    ASSERT_EQ(rows.size(), 1u);
    const auto& cells = rows[0]->row.cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(cells[0].top.present);
    EXPECT_EQ(cells[0].top.width, 20);
    EXPECT_TRUE(cells[0].bottom.present);
    EXPECT_FALSE(cells[0].left.present);
    EXPECT_TRUE(cells[1].top.present); // \brdrnone on the cell leaves the row's border
}

TEST(ReaderTables, EveryColourIndexNamesTheSameEntry) {
    // Text, cell shading and borders read the colour table one way, entry 0 included.
    const ReadResult r = ReadRtf("{\\rtf1{\\colortbl\\red255\\green0\\blue0;;}\\trowd"
                                 "\\clcbpat0\\clbrdrt\\brdrs\\brdrcf0\\cellx1000"
                                 "\\clcbpat1\\cellx2000\\intbl\\cf0 a\\cell\\cf1 b\\cell\\row}");
    const auto rows = r.sink.Of(Kind::Row);
    ASSERT_EQ(rows.size(), 1u);
    const auto& cells = rows[0]->row.cells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(cells[0].hasShading);
    EXPECT_EQ(cells[0].shading, qRgb(255, 0, 0));
    EXPECT_EQ(cells[0].top.color, qRgb(255, 0, 0));
    EXPECT_FALSE(cells[1].hasShading); // the automatic colour
    EXPECT_EQ(r.sink.RunWith(u"a"_s)->format.foreground, qRgb(255, 0, 0));
    EXPECT_FALSE(r.sink.RunWith(u"b"_s)->format.hasForeground);
}

TEST(ReaderPictures, PngAndJpegDataReachTheSink) {
    const ReadResult r = ReadRtf(Fixture("pictures.rtf"));
    const auto pics = r.sink.Of(Kind::Picture);
    // The \nonshppict is not shown; the metafile, cut short, leaves a frame of its size.
    ASSERT_EQ(pics.size(), 3u);
    const RtfPicture& p = pics[0]->picture;
    EXPECT_EQ(p.format, RtfPicture::Format::Png);
    EXPECT_TRUE(p.data.startsWith("\x89PNG"));
    EXPECT_EQ(p.goalWidth, 600);
    EXPECT_EQ(p.goalHeight, 450);
    EXPECT_EQ(pics[1]->picture.scaleX, 200);
    EXPECT_EQ(pics[1]->picture.scaleY, 50);
    EXPECT_EQ(pics[0]->picture.data, pics[1]->picture.data); // hex split over lines
    EXPECT_EQ(pics[2]->picture.format, RtfPicture::Format::Frame);
    EXPECT_NEAR(pics[2]->picture.shown.width(), 100 * 96 / 2540.0, 1e-9); // \picw in 0.01 mm
    EXPECT_EQ(r.sink.Flat(), u"x[P]y\n[P]\n[P]z\n"_s);

    const ReadResult j = ReadRtf(Fixture("picture_jpeg_bin.rtf"));
    const auto jpegs = j.sink.Of(Kind::Picture);
    ASSERT_EQ(jpegs.size(), 2u);
    EXPECT_EQ(jpegs[0]->picture.format, RtfPicture::Format::Jpeg);
    EXPECT_TRUE(jpegs[0]->picture.data.startsWith("\xFF\xD8"));
    EXPECT_EQ(jpegs[1]->picture.data, QByteArray("\x01\x02"));
    EXPECT_EQ(j.sink.Flat(), u"[P][P]end"_s);
}

TEST(ReaderPictures, NonShpPictShownWhenTheShpPictIsNot) {
    const ReadResult r = ReadRtf("{\\rtf1{\\*\\shppict{\\pict\\emfblip 0102}}{\\nonshppict{\\pict"
                                 "\\pngblip 0304}}}");
    const auto pics = r.sink.Of(Kind::Picture);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->picture.data, QByteArray("\x03\x04"));
}

TEST(ReaderPictures, FloatingPictureOfAShape) {
    // Word keeps a floating picture among the shape's properties; \shprslt stands in for it.
    const ReadResult r = ReadRtf("{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn pib}{\\sv"
                                 "{\\pict\\pngblip 0102}}}{\\sp{\\sn wrap}{\\sv 2}}}{\\shprslt"
                                 "{\\pict\\wmetafile8 0304} fallback\\par}}b}");
    EXPECT_EQ(r.sink.Flat(), u"a[P]b"_s);
    const ReadResult fallback = ReadRtf("{\\rtf1{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}"
                                        "{\\sv 255}}}{\\shprslt shown}}}");
    EXPECT_EQ(fallback.sink.Flat(), u"shown"_s);
}

TEST(ReaderPictures, AShapesPictureWithoutAGoalTakesTheShapesSize) {
    const QByteArray shape =
        "{\\shp{\\*\\shpinst\\shpleft100\\shptop50\\shpright3100\\shpbottom1550"
        "{\\sp{\\sn pib}{\\sv{\\pict\\pngblip\\picw4\\pich3";
    const ReadResult r = ReadRtf("{\\rtf1 " + shape + " 0102}}}}}" + shape +
                                 "\\picwgoal600\\pichgoal450 0102}}}}}{\\pict\\pngblip 0102}}");
    const auto pics = r.sink.Of(Kind::Picture);
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(pics[0]->picture.goalWidth, 3000);
    EXPECT_EQ(pics[0]->picture.goalHeight, 1500);
    EXPECT_EQ(pics[1]->picture.goalWidth, 600); // its own goal wins
    EXPECT_EQ(pics[1]->picture.goalHeight, 450);
    EXPECT_EQ(pics[2]->picture.goalWidth, 0); // not a shape's
}

QByteArray MetafileFixture(const char* name) {
    QFile f(QStringLiteral(LABDESK_TEST_DATA "/metafile/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Metafiles and bitmaps arrive rendered at the size they are shown at; what cannot be
// shown arrives as a frame of its size.
TEST(ReaderPictures, MetafilesAndBitmapsArriveRendered) {
    const ReadResult r = ReadRtf(Fixture("metafile_pictures.rtf"));
    EXPECT_EQ(r.sink.Flat(), u"w[P]\ne[P]\nd[P]\nb[P]\nx[P]\nm[P]\n"_s);
    const auto pics = r.sink.Of(Kind::Picture);
    ASSERT_EQ(pics.size(), 6u);
    struct Expected {
        RtfPicture::Format format;
        QSizeF shown;
        QPoint at;       // a pixel of the rendered image ...
        QRgb colour = 0; // ... and its colour
    };
    using F = RtfPicture::Format;
    const Expected expected[] = {
        {F::Image, {200, 100}, {50, 50}, 0xFFFF0000}, // \wmetafile8, \picwgoal3000
        {F::Image, {192, 96}, {48, 48}, 0xFF00A000},  // \emfblip
        {F::Image, {20, 20}, {2, 2}, 0xFFFF0000},     // \dibitmap, 2 x 2 shown 20 x 20
        {F::Image, {20, 10}, {1, 1}, 0xFFFFFFFF},     // \wbitmap 4 x 2 at 500 %
        {F::Frame, {40, 30}, {}, 0},                  // an EMF that is none
        {F::Frame, {40, 20}, {}, 0},                  // a \macpict that is none
    };
    for (size_t i = 0; i < pics.size(); ++i) {
        const RtfPicture& p = pics[i]->picture;
        const Expected& e = expected[i];
        EXPECT_EQ(p.format, e.format) << i;
        EXPECT_EQ(p.shown, e.shown) << i;
        if (e.format != F::Image)
            continue;
        ASSERT_EQ(p.image.size(), e.shown.toSize()) << i;
        EXPECT_EQ(p.image.convertToFormat(QImage::Format_ARGB32).pixel(e.at), e.colour) << i;
    }
}

TEST(ReaderPictures, AnEmfBlipHoldingAWindowsMetafileIsPlayedAsOne) {
    const ReadResult r = ReadRtf(Fixture("emfblip_holding_wmf.rtf"));
    const auto pics = r.sink.Of(Kind::Picture);
    ASSERT_EQ(pics.size(), 1u);
    const RtfPicture& p = pics[0]->picture;
    ASSERT_EQ(p.format, RtfPicture::Format::Image);
    EXPECT_EQ(p.shown, QSizeF(200, 100));
    EXPECT_EQ(p.image.convertToFormat(QImage::Format_ARGB32).pixel(50, 50), 0xFFFF0000);
}

TEST(ReaderPictures, AFrameOnlyWhereNoAlternativeFollows) {
    const QByteArray wmf = MetafileFixture("shapes.wmf").toHex();
    // A broken \shppict picture gives way to its \nonshppict metafile, with no frame.
    ReadResult r = ReadRtf("{\\rtf1{\\*\\shppict{\\pict\\emfblip 0102}}{\\nonshppict{\\pict"
                           "\\wmetafile8\\picwgoal300\\pichgoal150 " +
                           wmf + "}}}");
    auto pics = r.sink.Of(Kind::Picture);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->picture.format, RtfPicture::Format::Image);
    EXPECT_EQ(pics[0]->picture.shown, QSizeF(20, 10));
    // The last resort leaves its frame.
    r = ReadRtf("{\\rtf1{\\nonshppict{\\pict\\wmetafile8\\picwgoal300\\pichgoal150 0102}}}");
    pics = r.sink.Of(Kind::Picture);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->picture.format, RtfPicture::Format::Frame);
    EXPECT_EQ(pics[0]->picture.shown, QSizeF(20, 10));
}

TEST(ReaderPictures, OddHexAndHiddenPictures) {
    const ReadResult r = ReadRtf("{\\rtf1{\\pict\\pngblip 0a0b0}{\\v{\\pict\\pngblip 01}}}");
    const auto pics = r.sink.Of(Kind::Picture);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->picture.data, QByteArray("\x0a\x0b"));
}

TEST(ControlWords, EveryWordIsFoundByItsName) {
    // Short words and long ones, on both sides of eight letters.
    for (const char* name : {"b", "par", "pict", "fonttbl", "u", "uc", "cellx", "ulnone",
                             "colortbl", "listtext", "nonshppict", "listoverridetable"}) {
        const RtfWordInfo* info = FindRtfWord(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_STREQ(info->name, name);
    }
    EXPECT_EQ(FindRtfWord("ulc"), nullptr); // underline colour is not underline
    EXPECT_EQ(FindRtfWord(""), nullptr);
    EXPECT_EQ(FindRtfWord("zzzz"), nullptr);
    EXPECT_EQ(FindRtfWord("pa"), nullptr); // a prefix of a word
    EXPECT_EQ(FindRtfWord("parx"), nullptr);
    EXPECT_EQ(FindRtfWord("colortblx"), nullptr);
    EXPECT_EQ(FindRtfWord("listoverridetabl"), nullptr);
}

// Text read as joined runs and token by token: the sink must be handed the same calls, and
// the same notes must be made, for every fixture and for text that ends a run in every way.
struct TextRunsRead {
    ReadResult result;
    std::vector<int> codePages;
};

TextRunsRead ReadWith(QByteArrayView rtf, RtfReader::TextRuns runs) {
    TextRunsRead r;
    RtfReader reader(r.result.sink, runs);
    reader.Read(rtf);
    r.result.diagnostics = reader.Diagnostics();
    r.codePages = reader.EightBitCodePages();
    return r;
}

bool SameRow(const RtfRowFormat& a, const RtfRowFormat& b) {
    if (a.align != b.align || a.left != b.left || a.gap != b.gap || a.between != b.between ||
        a.cells.size() != b.cells.size())
        return false;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        const RtfCellDef& x = a.cells[i];
        const RtfCellDef& y = b.cells[i];
        if (x.edge != y.edge || x.top != y.top || x.left != y.left || x.bottom != y.bottom ||
            x.right != y.right || x.merge != y.merge || x.align != y.align ||
            x.hasShading != y.hasShading || x.shading != y.shading)
            return false;
    }
    return true;
}

void ExpectSameReading(QByteArrayView rtf) {
    const TextRunsRead joined = ReadWith(rtf, RtfReader::TextRuns::Joined);
    const TextRunsRead single = ReadWith(rtf, RtfReader::TextRuns::PerToken);
    const auto& a = joined.result.sink.events;
    const auto& b = single.result.sink.events;
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i);
        ASSERT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].inTable, b[i].inTable);
        EXPECT_EQ(a[i].run.text, b[i].run.text);
        EXPECT_TRUE(a[i].run.format == b[i].run.format);
        EXPECT_TRUE(a[i].para == b[i].para);
        EXPECT_TRUE(SameRow(a[i].row, b[i].row));
        EXPECT_EQ(a[i].picture.format, b[i].picture.format);
        EXPECT_EQ(a[i].picture.data, b[i].picture.data);
    }
    EXPECT_TRUE(joined.result.sink.defaultFont == single.result.sink.defaultFont);
    ASSERT_EQ(joined.result.diagnostics.size(), single.result.diagnostics.size());
    for (size_t i = 0; i < joined.result.diagnostics.size(); ++i) {
        EXPECT_EQ(joined.result.diagnostics[i].offset, single.result.diagnostics[i].offset);
        EXPECT_EQ(joined.result.diagnostics[i].message, single.result.diagnostics[i].message);
    }
    EXPECT_EQ(joined.codePages, single.codePages);
}

TEST(ReaderTextRuns, JoinedRunsReadEveryFixtureAsTokensDo) {
    const QStringList names =
        QDir(QStringLiteral(LABDESK_TEST_DATA "/rtf")).entryList({QStringLiteral("*.rtf")});
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ExpectSameReading(Fixture(name.toLatin1().constData()));
    }
}

TEST(ReaderTextRuns, JoinedRunsEndWhereTokensWouldChangeTheText) {
    const char* const cases[] = {
        // Word's runs: Cyrillic as escapes, raw line breaks inside a run, a run per group.
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Times;}}\\f0 "
        "{\\b \\'cf\\'f0\\'e8\r\n\\'e2\\'e5\\'f2 ab}{\\i \\'ec\\'e8\\'f0}\\par}",
        // \u fallbacks skipped across escapes and plain bytes, with \uc0 and \uc2.
        "{\\rtf1\\ansi\\ansicpg1251 a\\u1055\\'cf\\'f0b\\uc2\\u1056 xy\\'f0z\\uc0\\u1057\\'e0}",
        "{\\rtf1\\ansi\\ansicpg1251 \\uc3\\u1055 a\\'e0\\'e1\\'e2\\'e3}",
        // An escape cut short, at the end and in the middle; an escape of a brace or a control
        // character; a backslash before a line break.
        "{\\rtf1\\ansi\\ansicpg1251 \\'e0\\'4x\\'e1}",
        "{\\rtf1\\ansi\\ansicpg1251 \\'e0\\'e",
        "{\\rtf1\\ansi \\'7b\\'5c\\'01\\'09x\\\r\ny}",
        // Hidden text, symbol fonts, a second single-byte code page and a double-byte one,
        // an unknown code page noted at its own escape.
        "{\\rtf1\\ansi\\ansicpg1251 a{\\v \\'e0\\'e1}b}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}{\\f1\\fcharset2 Symbol;}"
        "{\\f2\\fcharset238 B;}{\\f3\\fcharset134 C;}}\\f0\\'cf {\\f1\\'b7\\'e0 q}"
        "{\\f2\\'e8\\'ec}{\\f3\\'c4\\'e3\\'b1}\\'cf}",
        "{\\rtf1\\ansi\\ansicpg1361 ab\\'c1\\'c2}",
        // Text in other destinations, and \bin inside a run.
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Ti\\'e0mes;}}{\\colortbl;\\red1\\green2\\blue3;}"
        "{\\*\\pntext a\\'e0}{\\pict\\pngblip 89\\'50}x\\bin2 \\'e0y}",
        // Tables: text joined within a cell, the cell ended by its word.
        "{\\rtf1\\ansi\\ansicpg1251\\trowd\\cellx1000\\cellx2000\\pard\\intbl \\'e0\\'e1\\cell "
        "c\\'e2\\cell\\row\\pard \\'e3}",
    };
    for (const char* rtf : cases) {
        SCOPED_TRACE(rtf);
        ExpectSameReading(rtf);
    }
}

TEST(Tokenizer, ParametersSaturateAndDelimitersBelongToTheWord) {
    RtfTokenizer t("\\fs-99999999999999 \\u65 x\\'4");
    RtfToken a = t.Next();
    EXPECT_EQ(a.kind, RtfToken::Kind::Word);
    EXPECT_EQ(a.name, "fs");
    EXPECT_EQ(a.param, std::numeric_limits<int32_t>::min());
    RtfToken b = t.Next();
    EXPECT_EQ(b.param, 65);
    RtfToken c = t.Next();
    EXPECT_EQ(c.kind, RtfToken::Kind::Text);
    EXPECT_EQ(c.name, "x");
    RtfToken d = t.Next();
    EXPECT_EQ(d.kind, RtfToken::Kind::Hex);
    EXPECT_EQ(d.param, 4);
    EXPECT_EQ(t.TakeBadHexOffset(), 25);
    EXPECT_EQ(t.Next().kind, RtfToken::Kind::End);
    EXPECT_EQ(t.TakeBinary(10).size(), 0);
}

} // namespace
