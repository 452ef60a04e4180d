// Loading documents: the RTF document as QTextDocument, the plain-text attempt, failures.
#include "GuiTestEnvironment.h"

#include "base/Exception.h"
#include "reading/EmptyFrameHandler.h"
#include "reading/SelectedText.h"
#include "richtext/BlockCuts.h"
#include "richtext/DocumentLimits.h"
#include "richtext/DocumentLoader.h"
#include "richtext/EmptyPictureFrame.h"
#include "richtext/RtfCallQueue.h"
#include "richtext/RtfReader.h"
#include "richtext/TextDocumentSink.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("richtext_document_test"));

QFont ViewerFont() {
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(11);
    return font;
}

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(LABDESK_TEST_DATA "/rtf/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

std::unique_ptr<QTextDocument> Load(QByteArrayView bytes) {
    return LoadDocumentBytes(bytes, ViewerFont());
}

QStringList Blocks(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

QTextBlock BlockWith(const QTextDocument& doc, const QString& fragment) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(fragment))
            return b;
    return {};
}

QTextCharFormat FormatOf(const QTextDocument& doc, const QString& fragment) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(fragment))
                return it.fragment().charFormat();
    ADD_FAILURE() << "no fragment " << fragment.toStdString();
    return {};
}

std::vector<QTextImageFormat> Images(const QTextDocument& doc) {
    std::vector<QTextImageFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out.push_back(it.fragment().charFormat().toImageFormat());
    return out;
}

std::vector<QTextTable*> Tables(const QTextDocument& doc) {
    std::vector<QTextTable*> out;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            out.push_back(t);
    return out;
}

std::vector<QTextTable*> NestedTables(QTextFrame* frame) {
    std::vector<QTextTable*> out;
    for (QTextFrame* f : frame->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            out.push_back(t);
    return out;
}

QString CellText(QTextTable* table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

struct PlainCase {
    const char* name;
    QByteArray bytes;
    QStringList blocks;
};

void PrintTo(const PlainCase& c, std::ostream* os) {
    *os << c.name;
}

// `mark`, then `text` in UTF-16 of the given byte order.
QByteArray Utf16(const char* mark, const char16_t* text, bool bigEndian) {
    QByteArray out(mark);
    for (; *text; ++text) {
        const char high = char(*text >> 8), low = char(*text & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

class PlainText : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainText, EachLineBreakIsOneBlock) {
    const PlainCase& c = GetParam();
    const auto doc = Load(c.bytes);
    EXPECT_EQ(Blocks(*doc), c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainText,
    ::testing::Values(
        PlainCase{"empty", "", {u""_s}}, PlainCase{"CR LF", "a\r\nb", {u"a"_s, u"b"_s}},
        PlainCase{"LF only", "a\nb", {u"a"_s, u"b"_s}},
        PlainCase{"lone CR", "a\rb", {u"a"_s, u"b"_s}},
        PlainCase{"empty line", "a\r\n\r\nb", {u"a"_s, u""_s, u"b"_s}},
        PlainCase{"CR then CR LF", "a\r\r\nb", {u"a"_s, u""_s, u"b"_s}},
        PlainCase{"LF CR is two", "a\n\rb", {u"a"_s, u""_s, u"b"_s}},
        PlainCase{"trailing break", "a\r\n", {u"a"_s, u""_s}},
        PlainCase{"NUL bytes", QByteArray("a\0b", 3), {u"ab"_s}},
        PlainCase{"Windows-1251", "\xcf\xf0\xe8\xe2\xe5\xf2 \xb9", {u"Привет №"_s}},
        PlainCase{"leading space before RTF", " {\\rtf1 x}", {u" {\\rtf1 x}"_s}},
        PlainCase{"capital RTF", "{\\RTF1 x}", {u"{\\RTF1 x}"_s}},
        PlainCase{"cut header", "{\\rt", {u"{\\rt"_s}},
        // A byte-order mark names the encoding; without one, Windows-1251.
        PlainCase{
            "UTF-16 LE mark", Utf16("\xFF\xFE", u"Привет\r\nмир", false), {u"Привет"_s, u"мир"_s}},
        PlainCase{
            "UTF-16 BE mark", Utf16("\xFE\xFF", u"Привет\nмир", true), {u"Привет"_s, u"мир"_s}},
        PlainCase{"UTF-8 mark", "\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8\rok", {u"При"_s, u"ok"_s}},
        PlainCase{"UTF-16 paragraph separator, frame marks and an odd byte",
                  Utf16("\xFF\xFE", u"a\u2029b\uFDD0", false) + 'x',
                  {u"a"_s, u"b\uFFFD\uFFFD"_s}},
        PlainCase{"no mark: Windows-1251", "\xFF\xFF\xFE", {u"яяю"_s}}));

TEST(PlainTextFormat, UsesTheDefaultFontAndTheDefaultColour) {
    const auto doc = Load("\xee\xe4\xe8\xed\r\n\xe4\xe2\xe0"); // один, два
    const QTextCharFormat f = FormatOf(*doc, u"два"_s);
    EXPECT_EQ(f.font().family(), u"MS Sans Serif"_s);
    EXPECT_EQ(f.font().pixelSize(), 11);
    EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(doc->defaultFont().pixelSize(), 11);
}

TEST(PlainTextFormat, LfOnlyEqualsCrLf) {
    QByteArray crlf, lf;
    for (int i = 0; i < 100; ++i) {
        crlf += "line " + QByteArray::number(i) + "\r\n";
        lf += "line " + QByteArray::number(i) + "\n";
    }
    EXPECT_EQ(Blocks(*Load(crlf)), Blocks(*Load(lf)));
}

TEST(PlainTextFormat, LongTextsKeepEveryLine) {
    // Past 100 000 lines, lines share blocks, ended by line separators; each is still one.
    QByteArray text;
    QStringList lines;
    for (int i = 0; i < 150001; ++i) {
        const QByteArray line = i % 7 == 3 ? QByteArray() : "line " + QByteArray::number(i);
        text += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        lines << QString::fromLatin1(line);
    }
    lines << QString();
    const auto doc = Load(text);
    EXPECT_EQ(doc->toPlainText().split(u'\n'), lines);
    EXPECT_LT(doc->blockCount(), 150001 / 8);
}

TEST(PlainTextFormat, LinesPastTheBlockBoundAreCutAtBreaksAndCopiedWhole) {
    // One line of words, one of unbroken letters, and lines short enough to stay whole.
    QByteArray words, letters(3 * kDocumentMaxBlockChars + 5, 'x');
    while (words.size() < 3 * kDocumentMaxBlockChars)
        words += "word" + QByteArray::number(words.size() % 97) + " ";
    const QByteArray shortLines = "a b\r\n\r\nc";
    const QByteArray text = words + "\r\n" + letters + "\n" + shortLines;
    const auto doc = Load(text);
    int cutBlocks = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        EXPECT_LE(b.length() - 1, kDocumentMaxBlockChars);
        if (!IsCutContinuation(b))
            continue;
        ++cutBlocks;
        // Within the words, a cut falls after a space, never inside a word.
        if (b.text().startsWith(u"word"_s)) {
            EXPECT_TRUE(b.previous().text().endsWith(u' '))
                << b.previous().text().right(9).toStdString();
        }
    }
    EXPECT_EQ(cutBlocks, 3 + 3);
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    EXPECT_EQ(SelectedText(all), QString::fromLatin1(words + "\n" + letters + "\n" + "a b\n\nc"));
    // A selection that starts and ends inside cut lines.
    QTextCursor part(doc.get());
    part.setPosition(10);
    part.setPosition(BlockWith(*doc, u"xxx"_s).position() + 19, QTextCursor::KeepAnchor);
    EXPECT_EQ(SelectedText(part), QString::fromLatin1(words.mid(10) + "\n" + letters.left(19)));
}

TEST(RtfDocument, ParagraphsPastTheBlockBoundAreCutKeepingTheirLookAndText) {
    // A paragraph with space above and below and a first-line indent, a bold run across the
    // place of the first cut, then a short paragraph.
    QByteArray plain, bold;
    while (plain.size() < kDocumentMaxBlockChars - 10)
        plain += "plain" + QByteArray::number(plain.size() % 89) + " ";
    while (bold.size() < 2 * kDocumentMaxBlockChars)
        bold += "bold" + QByteArray::number(bold.size() % 83) + " ";
    const auto doc =
        Load("{\\rtf1 \\sb300\\sa450\\fi600 " + plain + "{\\b " + bold + "}\\par\\pard after}");
    std::vector<QTextBlock> pieces;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        EXPECT_LE(b.length() - 1, kDocumentMaxBlockChars);
        if (!b.text().startsWith(u"after"_s))
            pieces.push_back(b);
    }
    ASSERT_EQ(pieces.size(), 4u); // 12 000 characters, each piece cut short at a space
    EXPECT_FALSE(IsCutContinuation(pieces[0]));
    for (size_t i = 1; i < pieces.size(); ++i)
        EXPECT_TRUE(IsCutContinuation(pieces[i])) << i;
    EXPECT_EQ(pieces[0].blockFormat().topMargin(), 20);
    EXPECT_EQ(pieces[0].blockFormat().textIndent(), 40);
    EXPECT_EQ(pieces[0].blockFormat().bottomMargin(), 0);
    EXPECT_EQ(pieces[1].blockFormat().topMargin() + pieces[1].blockFormat().bottomMargin() +
                  pieces[1].blockFormat().textIndent(),
              0);
    EXPECT_EQ(pieces.back().blockFormat().bottomMargin(), 30);
    EXPECT_TRUE(pieces[0].text().endsWith(u' '));
    EXPECT_EQ(FormatOf(*doc, pieces[1].text().left(12)).fontWeight(), QFont::Bold);
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    EXPECT_EQ(SelectedText(all), QString::fromLatin1(plain + bold + "\nafter"));
}

// A boxed paragraph past the bound moves into its box whole, every piece of it, and the text
// after it starts a block of its own in the flow.
TEST(RtfDocument, ABoxedParagraphPastTheBoundMovesIntoItsBoxWhole) {
    QByteArray words;
    while (words.size() < kDocumentMaxBlockChars + 500)
        words += "boxed" + QByteArray::number(words.size() % 73) + " ";
    const auto doc = Load("{\\rtf1 \\pard\\brdrt\\brdrs " + words + "\\par\\pard after\\par}");
    const std::vector<QTextTable*> boxes = NestedTables(doc->rootFrame());
    ASSERT_EQ(boxes.size(), 1u);
    int inBox = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        EXPECT_LE(b.length() - 1, kDocumentMaxBlockChars);
        const bool boxed = QTextCursor(b).currentFrame() != doc->rootFrame();
        if (b.text().startsWith(u"boxed"_s) || IsCutContinuation(b)) {
            EXPECT_TRUE(boxed) << b.text().left(20).toStdString();
            ++inBox;
        }
    }
    EXPECT_EQ(inBox, 2);
    EXPECT_FALSE(QTextCursor(BlockWith(*doc, u"after"_s)).currentFrame() != doc->rootFrame());
}

// Plain text and RTF cut a long block by one rule: at a line end within reach first, which
// stays a line break (the piece after it is no continuation), then between words.
TEST(BlockCutRule, ALineEndWithinReachIsWhereTheBlockIsCut) {
    QByteArray first, second;
    while (first.size() < kDocumentMaxBlockChars - 100)
        first += "one" + QByteArray::number(first.size() % 71) + " ";
    while (second.size() < kDocumentMaxBlockChars - 100)
        second += "two" + QByteArray::number(second.size() % 67) + " ";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    for (const Case& c : {Case{"plain", first + "\r" + second},
                          Case{"rtf", "{\\rtf1 " + first + "\\line " + second + "\\par}"}}) {
        const auto doc = Load(c.bytes);
        const QTextBlock two = BlockWith(*doc, u"two"_s);
        ASSERT_TRUE(two.isValid()) << c.name;
        EXPECT_TRUE(two.text().startsWith(u"two0"_s)) << c.name;
        EXPECT_FALSE(IsCutContinuation(two)) << c.name;
        EXPECT_TRUE(two.previous().text().startsWith(u"one0"_s)) << c.name;
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        EXPECT_EQ(SelectedText(all).trimmed(), QString::fromLatin1(first + "\n" + second).trimmed())
            << c.name;
    }
}

// Text can reach a block that holds some already: a row end with no cells swallows the end
// of the paragraph before it, and alike paragraphs past the block count share blocks. The
// block stays within the bound either way, and copying gives the text whole.
TEST(RtfDocument, TextJoiningABlockKeepsItWithinTheBound) {
    QByteArray words;
    while (words.size() < 3000)
        words += "word" + QByteArray::number(words.size() % 97) + " ";
    QByteArray many = "{\\rtf1\\ansi ";
    for (int i = 0; i < TextDocumentSink::kOneBlockPerParagraphLimit; ++i)
        many += "p\\par\n";
    for (int i = 0; i < 40; ++i)
        many += words.left(300) + "\\par\n";
    many += "}";
    const struct {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        {"a row end", "{\\rtf1\\ansi " + words + "\\row " + words + "}"},
        {"a nested row end", "{\\rtf1\\ansi " + words + "\\nestrow " + words + "}"},
        {"row ends again and again",
         "{\\rtf1\\ansi " + (words + "\\row ").repeated(12) + words + "}"},
        {"alike paragraphs past the block count", many},
    };
    for (const auto& c : cases) {
        const auto doc = Load(c.rtf);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            EXPECT_LE(b.length() - 1, kDocumentMaxBlockChars) << c.name;
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QString expected = QString::fromLatin1(c.rtf);
        expected.remove(QRegularExpression(u"\\\\\\w+ ?|[{}\\s]"_s));
        QString shown = SelectedText(all);
        shown.remove(QRegularExpression(u"\\s"_s)).remove(QChar::LineSeparator);
        EXPECT_EQ(shown, expected) << c.name;
    }
}

TEST(RtfDocument, ManyParagraphsShareBlocksAsLinesWhereTheyLookAlike) {
    // Past the sink's block count, alike paragraphs become lines of shared blocks; spaced
    // paragraphs keep a block each, and the text stays the same.
    QByteArray rtf = "{\\rtf1\\ansi ";
    QStringList lines;
    const int n = TextDocumentSink::kOneBlockPerParagraphLimit + 1000;
    for (int i = 0; i < n; ++i) {
        const bool spaced = i >= n - 10;
        rtf += spaced ? "\\pard\\sa120 s" : (i % 5 == 2 ? "" : "p");
        rtf += QByteArray::number(i % 5 == 2 && !spaced ? -1 : i).replace("-1", "") + "\\par\n";
        lines << (spaced ? u"s"_s : (i % 5 == 2 ? u""_s : u"p"_s)) +
                     (i % 5 == 2 && !spaced ? QString() : QString::number(i));
    }
    rtf += "}";
    lines << QString();
    const auto doc = Load(rtf);
    EXPECT_EQ(doc->toPlainText().split(u'\n'), lines);
    EXPECT_LT(doc->blockCount(), TextDocumentSink::kOneBlockPerParagraphLimit + 1000 / 8);
    EXPECT_EQ(BlockWith(*doc, u"s%1"_s.arg(n - 5)).text(), u"s%1"_s.arg(n - 5));
}

TEST(RtfDocument, PicturesPastTheDocumentsPixelBoundAreEmptyFramesOfTheirSize) {
    // Each picture holds 5000 x 5000 pixels; three of them exceed the bound together.
    static_assert(3 * 5000LL * 5000 > kDocumentMaxPicturePixels &&
                  2 * 5000LL * 5000 <= kDocumentMaxPicturePixels);
    QImage big(5000, 5000, QImage::Format_Mono);
    big.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(big.save(&buffer, "PNG"));
    const QByteArray pict = "{\\pict\\pngblip\\picwgoal1500\\pichgoal750 " + png.toHex() + "}";
    const auto doc = Load("{\\rtf1 " + pict + pict + pict + "}");
    EXPECT_EQ(Images(*doc).size(), 2u);
    std::vector<QTextCharFormat> frames;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() == EmptyPictureFrame::kObjectType)
                frames.push_back(it.fragment().charFormat());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].doubleProperty(QTextFormat::ImageWidth), 100.0);
    EXPECT_EQ(frames[0].doubleProperty(QTextFormat::ImageHeight), 50.0);
}

// The whole document as text: the default font and tabs, then every frame with its format,
// every table cell with its place and format, every block and fragment with theirs, and the
// pixels of every picture. Object indexes, which only number the frames, are left out.
QString Formatted(const QTextFormat& format) {
    QString s;
    QDebug out(&s);
    out.nospace();
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (it.key() != QTextFormat::ObjectIndex)
            out << it.key() << '=' << it.value() << ';';
    return s;
}

void DescribeFrame(const QTextDocument& doc, QTextFrame* frame, QString& out) {
    out += u"frame "_s + Formatted(frame->frameFormat()) + u'\n';
    if (auto* table = qobject_cast<QTextTable*>(frame))
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                out += u"cell %1,%2 at %3,%4 "_s.arg(r).arg(c).arg(cell.row()).arg(cell.column()) +
                       Formatted(cell.format()) + u'\n';
            }
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            DescribeFrame(doc, child, out);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        out += u"block "_s + Formatted(block.blockFormat()) + u" | "_s +
               Formatted(block.charFormat()) + u'\n';
        for (auto f = block.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat format = f.fragment().charFormat();
            out += u"  ["_s + f.fragment().text() + u"] "_s + Formatted(format) + u'\n';
            if (format.isImageFormat()) {
                // Compared as 32-bit pixels: narrower rows have padding that holds anything.
                const QImage image =
                    doc.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                        .value<QImage>()
                        .convertToFormat(QImage::Format_ARGB32);
                out += u"  image %1x%2 %3\n"_s.arg(image.width())
                           .arg(image.height())
                           .arg(qHash(QByteArrayView(image.constBits(), image.sizeInBytes())));
            }
        }
    }
}

QString Described(const QTextDocument& doc) {
    QString out = doc.defaultFont().toString() +
                  u" tabs %1\n"_s.arg(doc.defaultTextOption().tabStopDistance());
    DescribeFrame(doc, doc.rootFrame(), out);
    return out;
}

// Many batches of calls: formatted runs, tables of several shapes, pictures past the
// pixel bound (decoded on the reader's side, in their order).
QByteArray ManyBatches() {
    QImage big(5000, 5000, QImage::Format_Mono);
    big.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    EXPECT_TRUE(big.save(&buffer, "PNG"));
    const QByteArray pict = "{\\pict\\pngblip\\picwgoal1500\\pichgoal750 " + png.toHex() + "}";
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deftab567{\\fonttbl{\\f0\\froman Times;}"
                     "{\\f1\\fswiss Arial;}}{\\colortbl;\\red200\\green0\\blue0;}";
    for (int i = 0; i < 4000; ++i) {
        rtf += "\\pard\\fi" + QByteArray::number(i % 3 * 100) + " {\\b \\'cf\\'f0 " +
               QByteArray::number(i) + "}{\\i\\cf1\\f1 run}\\par\n";
        if (i % 40 == 7)
            rtf += "\\trowd\\clbrdrt\\brdrs\\cellx2000\\clcbpat1\\cellx" +
                   QByteArray::number(4000 + i % 5) + "\\pard\\intbl a\\cell b" +
                   (i % 500 == 7 ? pict : QByteArray()) +
                   "\\cell\\row\\trowd\\cellx3000\\pard\\intbl c\\cell\\row\\pard ";
    }
    return rtf + "}";
}

TEST(RtfDocument, ReadOnASecondThreadTheDocumentIsTheSame) {
    std::vector<std::pair<QString, QByteArray>> documents;
    for (const QString& name :
         QDir(QStringLiteral(LABDESK_TEST_DATA "/rtf")).entryList({QStringLiteral("*.rtf")}))
        documents.emplace_back(name, Fixture(name.toLatin1().constData()));
    ASSERT_GT(documents.size(), 5u);
    documents.emplace_back(u"generated"_s, ManyBatches());
    for (const auto& [name, bytes] : documents) {
        SCOPED_TRACE(name.toStdString());
        const QString one =
            Described(*LoadDocumentBytes(bytes, ViewerFont(), DocumentReading::OneThread));
        const QString two =
            Described(*LoadDocumentBytes(bytes, ViewerFont(), DocumentReading::TwoThreads));
        EXPECT_GT(one.size(), 100);
        EXPECT_TRUE(one == two)
            << "differs first at line "
            << std::distance(one.begin(),
                             std::mismatch(one.begin(), one.end(), two.begin(), two.end()).first);
    }
}

// The reader on its own thread, into a queue that lets one batch wait.
struct QueuedRead {
    explicit QueuedRead(QByteArrayView bytes)
        : queue(1), worker([this, bytes] {
              try {
                  RtfReader reader(queue);
                  reader.Read(bytes);
              } catch (const RtfCallQueue::Cancelled&) {
                  cancelled = true;
              }
              queue.Close();
          }) {}
    ~QueuedRead() {
        if (worker.joinable())
            worker.join();
    }
    RtfCallQueue queue;
    bool cancelled = false;
    std::thread worker;
};

TEST(RtfDocument, AReaderFarAheadWaitsForTheBuilderAndGivesTheSameDocument) {
    const QByteArray rtf = ManyBatches();
    QTextDocument document;
    {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        TextDocumentSink sink(document, cursor, ViewerFont().family());
        QueuedRead read(rtf);
        int batches = 0;
        while (read.queue.ReplayNext(sink))
            ++batches;
        EXPECT_GT(batches, 3); // several, through a queue with room for one
        cursor.endEditBlock();
    }
    EXPECT_TRUE(Described(document) ==
                Described(*LoadDocumentBytes(rtf, ViewerFont(), DocumentReading::OneThread)));
}

TEST(RtfDocument, ABuilderThatGivesUpEndsTheReaderWaitingForRoom) {
    const QByteArray rtf = ManyBatches();
    QTextDocument document;
    QTextCursor cursor(&document);
    TextDocumentSink sink(document, cursor, ViewerFont().family());
    QueuedRead read(rtf);
    ASSERT_TRUE(read.queue.ReplayNext(sink));
    read.queue.Cancel();
    read.worker.join();
    EXPECT_TRUE(read.cancelled);
}

TEST(Detection, ByteOrderMarkBeforeRtfIsSkipped) {
    EXPECT_EQ(Blocks(*Load("\xEF\xBB\xBF{\\rtf1 x}")), QStringList{u"x"_s});
    EXPECT_EQ(Blocks(*Load("{\\rtf1 a\\par b}")), (QStringList{u"a"_s, u"b"_s}));
}

TEST(RtfDocument, BuiltDetachedWithUndoOffAndNotLaidOut) {
    for (const char* name :
         {"wordpad_russian.rtf", "word_table.rtf", "pictures.rtf", "metafile_pictures.rtf"}) {
        const auto doc = Load(Fixture(name));
        EXPECT_FALSE(doc->isUndoRedoEnabled());
        EXPECT_EQ(doc->availableUndoSteps(), 0);
        EXPECT_EQ(doc->parent(), nullptr);
        // QTextDocument makes its layout, as a child, the first time anything asks for it:
        // nothing in the load may, or a large document would be laid out whole.
        EXPECT_EQ(doc->findChild<QAbstractTextDocumentLayout*>(), nullptr) << name;
    }
    EXPECT_EQ(Load("a\r\nb")->findChild<QAbstractTextDocumentLayout*>(), nullptr);
}

TEST(RtfDocument, CharacterFormatsFromTheWordPadFixture) {
    const auto doc = Load(Fixture("wordpad_russian.rtf"));
    const QTextCharFormat title = FormatOf(*doc, u"Лабораторная"_s);
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(title.property(QTextFormat::FontPixelSize).toInt(), 19); // 14 pt
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{u"Times New Roman"_s});
    EXPECT_EQ(title.fontStyleHint(), QFont::Serif);

    const QTextCharFormat body = FormatOf(*doc, u"Цель"_s);
    EXPECT_EQ(body.fontWeight(), QFont::Normal);
    EXPECT_EQ(body.property(QTextFormat::FontPixelSize).toInt(), 13); // 10 pt
    EXPECT_EQ(body.fontFamilies().toStringList(), QStringList{u"Arial"_s});
    EXPECT_FALSE(body.hasProperty(QTextFormat::ForegroundBrush));

    EXPECT_TRUE(FormatOf(*doc, u"изучить"_s).fontItalic());
    const QTextCharFormat red = FormatOf(*doc, u"синтакс"_s);
    EXPECT_TRUE(red.fontUnderline());
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat blue = FormatOf(*doc, u"RTF"_s);
    EXPECT_TRUE(blue.fontStrikeOut());
    EXPECT_EQ(blue.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatOf(*doc, u"2"_s).verticalAlignment(), QTextCharFormat::AlignSuperScript);

    EXPECT_EQ(doc->defaultFont().family(), u"Times New Roman"_s);
    EXPECT_EQ(doc->defaultFont().pixelSize(), 16); // \fs24
}

TEST(RtfDocument, BlockFormatsFromTheWordPadFixture) {
    const auto doc = Load(Fixture("wordpad_russian.rtf"));
    EXPECT_EQ(Blocks(*doc),
              (QStringList{u"Лабораторная работа 1"_s, u"Цель: изучить синтакс RTF, x2 H2O."_s,
                           u"a\tb\tc\u2028d"_s, u"e"_s, u"f"_s, u""_s}));
    const QTextBlockFormat title = BlockWith(*doc, u"Лаборатор"_s).blockFormat();
    EXPECT_EQ(title.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextBlockFormat body = BlockWith(*doc, u"Цель"_s).blockFormat();
    EXPECT_EQ(body.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(body.leftMargin(), 284 / 15.0);
    EXPECT_DOUBLE_EQ(body.rightMargin(), 142 / 15.0);
    EXPECT_DOUBLE_EQ(body.textIndent(), 567 / 15.0);
    EXPECT_DOUBLE_EQ(body.topMargin(), 8.0);
    EXPECT_DOUBLE_EQ(body.bottomMargin(), 4.0);
    const QTextBlockFormat tabs = BlockWith(*doc, u"a\tb"_s).blockFormat();
    ASSERT_EQ(tabs.tabPositions().size(), 2);
    EXPECT_DOUBLE_EQ(tabs.tabPositions()[0].position, 1134 / 15.0);
    EXPECT_EQ(tabs.tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_EQ(tabs.lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_DOUBLE_EQ(tabs.lineHeight(), 24.0);
    const QTextBlockFormat e = BlockWith(*doc, u"e"_s).blockFormat();
    EXPECT_EQ(e.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(e.lineHeight(), 150.0);
    EXPECT_EQ(BlockWith(*doc, u"f"_s).blockFormat().pageBreakPolicy(),
              QTextFormat::PageBreak_AlwaysBefore);
}

TEST(RtfDocument, TabStopsAreMeasuredFromTheMargin) {
    // Qt measures from the start of the line: the first line starts at \li + \fi.
    const auto doc =
        Load("{\\rtf1\\pard\\li1440\\fi-720\\tx1440\\tx2160 a\\par"
             "\\pard\\li720\\fi-360 b\\par\\pard\\li720\\fi360\\tx720\\tx1440 c\\par}");
    const auto tabs = [&](const QString& text) {
        QList<qreal> out;
        for (const QTextOption::Tab& t : BlockWith(*doc, text).blockFormat().tabPositions())
            out << t.position;
        return out;
    };
    EXPECT_EQ(tabs(u"a"_s), (QList<qreal>{48.0, 96.0}));
    EXPECT_EQ(tabs(u"b"_s), QList<qreal>{24.0}); // the hanging indent is a stop
    EXPECT_EQ(tabs(u"c"_s), QList<qreal>{24.0}); // stops before the line's start are gone
}

TEST(RtfDocument, ContextualSpaceJoinsParagraphsOfOneStyle) {
    // Word's "List Paragraph": the items stand together; the space around the list stays.
    const QByteArray items = "\\pard\\s34\\li720\\sb100\\sa200\\contextualspace ";
    const QByteArray rtf = "{\\rtf1\\pard\\s0\\sa200 intro\\par" + items + "one\\par" + items +
                           "two\\par\\pard\\s0\\sb100 after\\par\\trowd\\cellx1000" + items +
                           "\\intbl c1\\par" + items + "\\intbl c2\\cell\\row}";
    const auto doc = Load(rtf);
    const auto margins = [&](const QString& text) {
        const QTextBlockFormat f = BlockWith(*doc, text).blockFormat();
        return std::make_pair(f.topMargin(), f.bottomMargin());
    };
    EXPECT_EQ(margins(u"intro"_s), std::make_pair(0.0, 200 / 15.0));
    EXPECT_EQ(margins(u"one"_s), std::make_pair(100 / 15.0, 0.0));
    EXPECT_EQ(margins(u"two"_s), std::make_pair(0.0, 200 / 15.0));
    EXPECT_EQ(margins(u"after"_s), std::make_pair(100 / 15.0, 0.0));
    EXPECT_EQ(margins(u"c1"_s), std::make_pair(100 / 15.0, 0.0));
    EXPECT_EQ(margins(u"c2"_s), std::make_pair(0.0, 200 / 15.0));
}

TEST(RtfDocument, AFirstLineLeftOfTheTextAreaStartsAtItsEdge) {
    const auto doc = Load("{\\rtf1\\pard\\li0\\fi-360\\tx720 1.\\tab one\\par"
                          "\\pard\\li200\\fi-500 two\\par}");
    const QTextBlockFormat one = BlockWith(*doc, u"one"_s).blockFormat();
    EXPECT_DOUBLE_EQ(one.leftMargin(), 0.0);
    EXPECT_DOUBLE_EQ(one.textIndent(), 0.0);
    ASSERT_EQ(one.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(one.tabPositions()[0].position, 48.0);
    const QTextBlockFormat two = BlockWith(*doc, u"two"_s).blockFormat();
    EXPECT_DOUBLE_EQ(two.leftMargin() + two.textIndent(), 0.0);
    EXPECT_DOUBLE_EQ(two.leftMargin(), 200 / 15.0);
    ASSERT_EQ(two.tabPositions().size(), 1); // the text lines' start is still a stop
    EXPECT_DOUBLE_EQ(two.tabPositions()[0].position, 200 / 15.0);
}

TEST(RtfDocument, TableWithWidthsSpansAndBorders) {
    const auto doc = Load(Fixture("word_table.rtf"));
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable* t = tables[0];
    ASSERT_EQ(t->rows(), 3);
    ASSERT_EQ(t->columns(), 3);
    const auto widths = t->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    for (const QTextLength& w : widths) {
        EXPECT_EQ(w.type(), QTextLength::FixedLength);
        EXPECT_DOUBLE_EQ(w.rawValue(), 100.0);
    }
    EXPECT_EQ(CellText(t, 0, 0), u"a1"_s);
    EXPECT_EQ(CellText(t, 0, 1), u"a2"_s);
    EXPECT_EQ(CellText(t, 0, 2), u"a3\u2029second line"_s);
    EXPECT_EQ(t->cellAt(1, 0).columnSpan(), 2); // b1 reaches the second edge
    EXPECT_EQ(CellText(t, 1, 0), u"b1"_s);
    EXPECT_EQ(CellText(t, 1, 2), u"b2"_s);
    EXPECT_EQ(CellText(t, 2, 0), u"c1"_s);
    // The nested row is a table of its own in its cell.
    const auto nested = NestedTables(t);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0]->rows(), 1);
    ASSERT_EQ(nested[0]->columns(), 2);
    EXPECT_EQ(CellText(nested[0], 0, 0), u"n1"_s);
    EXPECT_EQ(CellText(nested[0], 0, 1), u"n2"_s);
    EXPECT_DOUBLE_EQ(nested[0]->format().columnWidthConstraints()[1].rawValue(), 500 / 15.0);
    EXPECT_TRUE(t->cellAt(2, 1).firstPosition() <= nested[0]->firstPosition() &&
                nested[0]->lastPosition() <= t->cellAt(2, 1).lastPosition());
    EXPECT_EQ(CellText(t, 2, 2), u"c3"_s);
    EXPECT_EQ(FormatOf(*doc, u"a2"_s).fontWeight(), QFont::Bold);

    const QTextTableCellFormat a1 = t->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_DOUBLE_EQ(a1.topBorder(), 2.0);
    EXPECT_EQ(a1.topBorderBrush().color(), QColor(255, 0, 0));
    EXPECT_EQ(a1.leftBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_DOUBLE_EQ(a1.leftBorder(), 1.0);
    EXPECT_DOUBLE_EQ(a1.leftPadding(), 108 / 15.0); // \trgaph, at the sides only
    EXPECT_DOUBLE_EQ(a1.topPadding(), 0.0);
    const QStringList blocks = Blocks(*doc);
    EXPECT_EQ(blocks.first(), u"before"_s);
    EXPECT_TRUE(blocks.contains(u"after"_s));
}

TEST(RtfDocument, TablesNestThreeDeep) {
    const auto doc = Load(Fixture("nested_tables.rtf"));
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable* outer = tables[0];
    ASSERT_EQ(outer->rows(), 1);
    ASSERT_EQ(outer->columns(), 2);
    EXPECT_EQ(CellText(outer, 0, 0), u"outer"_s);
    EXPECT_TRUE(CellText(outer, 0, 1).endsWith(u"after"_s)); // after the nested table
    const auto second = NestedTables(outer);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(second[0]->rows(), 2); // the row written inside \\nesttableprops too
    EXPECT_EQ(CellText(second[0], 0, 0), u"in a"_s);
    EXPECT_EQ(CellText(second[0], 1, 0), u"written inside"_s);
    EXPECT_EQ(second[0]->cellAt(1, 0).columnSpan(), 2);
    const auto third = NestedTables(second[0]);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(CellText(third[0], 0, 0), u"deep"_s);
    EXPECT_TRUE(second[0]->cellAt(0, 1).firstPosition() <= third[0]->firstPosition());
    EXPECT_TRUE(Blocks(*doc).contains(u"end"_s));
}

// Qt's layout time doubles with each table around a cell: past the bound, deeper tables
// join the deepest, their text kept.
TEST(RtfDocument, TablesNestedPastTheBoundJoinTheDeepest) {
    constexpr int kDepth = 20;
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int level = 1; level <= kDepth; ++level)
        rtf += "\\pard\\intbl\\itap" + QByteArray::number(level) + " level" +
               QByteArray::number(level) + " ";
    for (int level = kDepth; level > 1; --level)
        rtf += "\\nestcell{\\*\\nesttableprops\\trowd\\cellx" + QByteArray::number(5000 - level) +
               "\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\itap" +
               QByteArray::number(level - 1) + " ";
    rtf += "\\cell\\trowd\\cellx5000\\row\\pard end\\par}";
    const auto doc = Load(rtf);
    int depth = 0;
    for (std::vector<QTextTable*> level = Tables(*doc); !level.empty();
         level = NestedTables(level.front()))
        ++depth;
    EXPECT_EQ(depth, kDocumentMaxTableNesting);
    const QString text = doc->toPlainText();
    for (int level = 1; level <= kDepth; ++level)
        EXPECT_TRUE(text.contains(u"level%1 "_s.arg(level))) << level;
}

TEST(RtfDocument, VerticalMergesShadingAndAlignment) {
    const auto doc =
        Load("{\\rtf1{\\colortbl;\\red200\\green200\\blue200;}"
             "\\trowd\\trqc\\clvmgf\\clvertalc\\clcbpat1\\cellx1500\\cellx3000"
             "\\intbl a\\cell b\\cell\\row"
             "\\trowd\\trqc\\clvmrg\\cellx1500\\cellx3000\\intbl\\cell c\\cell\\row"
             "\\trowd\\trqc\\clvmrg\\cellx1500\\cellx3000\\intbl d\\cell e\\cell\\row}");
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable* t = tables[0];
    EXPECT_EQ(t->format().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(t->cellAt(0, 0).rowSpan(), 3);
    EXPECT_EQ(CellText(t, 0, 0), u"a\u2029d"_s); // text in a joined cell is kept
    EXPECT_EQ(CellText(t, 1, 1), u"c"_s);
    EXPECT_EQ(CellText(t, 2, 1), u"e"_s);
    const QTextCharFormat cell = t->cellAt(0, 0).format();
    EXPECT_EQ(cell.verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_EQ(cell.background().color(), QColor(200, 200, 200));
}

TEST(RtfDocument, ParagraphBoxesAndRules) {
    const auto doc = Load(Fixture("paragraph_borders.rtf"));
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 3u); // the rule, the two notes together, the pink paragraph
    QStringList texts;
    for (QTextTable* t : tables)
        texts << CellText(t, 0, 0);
    EXPECT_EQ(texts, (QStringList{u""_s, u"note one\u2029note two"_s, u"pink"_s}));
    const QStringList blocks = Blocks(*doc);
    EXPECT_EQ(blocks.first(), u"before"_s);
    EXPECT_TRUE(blocks.contains(u"after"_s));

    const QTextTableCellFormat rule = tables[0]->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_DOUBLE_EQ(rule.bottomBorder(), 1.0);
    EXPECT_EQ(rule.topBorderStyle(), QTextFrameFormat::BorderStyle_None);
    EXPECT_EQ(tables[0]->format().width().type(), QTextLength::PercentageLength);

    QTextTable* note = tables[1];
    EXPECT_DOUBLE_EQ(note->format().leftMargin(), 48.0); // \li720 becomes the box's margin
    EXPECT_DOUBLE_EQ(BlockWith(*doc, u"note one"_s).blockFormat().leftMargin(), 0.0);
    const QTextTableCellFormat box = note->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(box.leftBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(box.rightBorderBrush().color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(box.topPadding(), 40 / 15.0);
    EXPECT_EQ(box.background().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatOf(*doc, u"note two"_s).fontFamilies().toStringList(), QStringList{u"Arial"_s});

    const QTextTableCellFormat pink = tables[2]->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(pink.topBorderStyle(), QTextFrameFormat::BorderStyle_Dotted);
    EXPECT_EQ(pink.background().color(), QColor(255, 204, 204));
}

TEST(RtfDocument, PastTheBoundParagraphsKeepTheirTextWithoutABox) {
    QByteArray rtf = "{\\rtf1\\pard\\box\\brdrs ";
    const int count = TextDocumentSink::kMaxBoxedParagraphs + 2;
    for (int i = 0; i < count; ++i)
        rtf += "p" + QByteArray::number(i) + "\\par ";
    const auto doc = Load(rtf + "}");
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 1u);
    const QString last = u"p"_s + QString::number(count - 1);
    const QTextBlock block = BlockWith(*doc, last);
    ASSERT_TRUE(block.isValid());
    EXPECT_GT(block.position(), tables[0]->lastPosition()); // in the flow, after the box
    EXPECT_LT(BlockWith(*doc, u"p0"_s).position(), tables[0]->lastPosition());
}

TEST(RtfDocument, NotesFollowTheTextAfterAShortRule) {
    const auto doc = Load(Fixture("footnotes.rtf"));
    const QStringList blocks = Blocks(*doc);
    const qsizetype last = blocks.indexOf(u"Last"_s);
    const qsizetype first = blocks.indexOf(u"1 One note."_s);
    ASSERT_GE(last, 0);
    EXPECT_GT(first, last);
    EXPECT_EQ(blocks.indexOf(u"3 In a cell."_s), blocks.size() - 2); // the last block is empty
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 2u); // the row, and the rule
    EXPECT_EQ(CellText(tables[0], 0, 0), u"cell3"_s);
    const QTextLength width = tables[1]->format().width();
    EXPECT_EQ(width.type(), QTextLength::FixedLength);
    EXPECT_DOUBLE_EQ(width.rawValue(), 192.0);
    EXPECT_DOUBLE_EQ(tables[1]->format().topMargin(), 16.0); // the space above, outside the rule
}

TEST(RtfDocument, RowLinesBetweenRowsOnly) {
    // The last row's cell is empty: its borders and shading stay beside its mark's format.
    const auto doc = Load("{\\rtf1{\\colortbl;\\red0\\green255\\blue0;}"
                          "\\trowd\\trbrdrh\\brdrs\\cellx1000\\intbl a\\cell\\row"
                          "\\trowd\\trbrdrh\\brdrs\\cellx1000\\intbl b\\cell\\row"
                          "\\trowd\\trbrdrh\\brdrs\\clcbpat1\\cellx1000\\intbl\\fs40\\cell\\row}");
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 1u);
    const QTextTableCellFormat a = tables[0]->cellAt(0, 0).format().toTableCellFormat();
    const QTextTableCellFormat b = tables[0]->cellAt(1, 0).format().toTableCellFormat();
    EXPECT_EQ(a.topBorderStyle(), QTextFrameFormat::BorderStyle_None);
    EXPECT_EQ(a.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(b.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(b.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    const QTextTableCellFormat empty = tables[0]->cellAt(2, 0).format().toTableCellFormat();
    EXPECT_EQ(empty.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(empty.bottomBorderStyle(), QTextFrameFormat::BorderStyle_None);
    EXPECT_EQ(empty.background().color(), QColor(0, 255, 0));
    EXPECT_EQ(empty.property(QTextFormat::FontPixelSize).toInt(), 27); // the mark's 20 points
}

TEST(RtfDocument, DefaultTabStops) {
    EXPECT_DOUBLE_EQ(Load("{\\rtf1\\deftab567 x}")->defaultTextOption().tabStopDistance(), 37.8);
    EXPECT_DOUBLE_EQ(Load("{\\rtf1 x}")->defaultTextOption().tabStopDistance(), 48.0);
    EXPECT_DOUBLE_EQ(Load("a\tb")->defaultTextOption().tabStopDistance(), 48.0);
}

TEST(RtfDocument, MalformedTablesKeepTheirText) {
    const QByteArray cases[] = {
        "{\\rtf1\\intbl a\\cell b\\cell\\row c}",                            // no \trowd at all
        "{\\rtf1\\trowd\\cellx2000\\cellx1000\\intbl a\\cell b\\cell\\row}", // edges going back
        "{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b\\cell c\\row}", // more cells than defined
        "{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b",               // cut short
        "{\\rtf1 x\\cell y\\row z}",                                // \cell outside a table
    };
    for (const QByteArray& rtf : cases) {
        const auto doc = Load(rtf);
        const QString text = doc->toPlainText();
        for (const char* part : {"a", "b"})
            if (rtf.contains(part)) {
                EXPECT_TRUE(text.contains(QLatin1String(part))) << rtf.constData();
            }
    }
    QByteArray wide = "{\\rtf1\\trowd";
    for (int i = 1; i <= 300; ++i)
        wide += "\\cellx" + QByteArray::number(i * 10);
    wide += "\\intbl";
    for (int i = 1; i <= 300; ++i)
        wide += " c" + QByteArray::number(i) + "\\cell";
    wide += "\\row}";
    const auto doc = Load(wide);
    const auto tables = Tables(*doc);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_LE(tables[0]->columns(), 64);
    EXPECT_TRUE(doc->toPlainText().contains(u"c300"_s));
}

// Metafiles and bitmaps are shown rendered; pictures that cannot be shown keep their place
// and size as empty frames, which the layout sizes once their handler is registered.
TEST(RtfDocument, MetafilesRenderedAndFramesKeepTheirPlace) {
    const auto doc = Load(Fixture("metafile_pictures.rtf"));
    const auto images = Images(*doc);
    ASSERT_EQ(images.size(), 4u);
    const QSizeF shown[] = {{200, 100}, {192, 96}, {20, 20}, {20, 10}};
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(QSizeF(images[i].width(), images[i].height()), shown[i]) << i;
        const QImage image =
            doc->resource(QTextDocument::ImageResource, QUrl(images[i].name())).value<QImage>();
        EXPECT_EQ(image.size(), shown[i].toSize()) << i;
    }
    std::vector<QSizeF> frames;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() == EmptyPictureFrame::kObjectType) {
                const QTextCharFormat f = it.fragment().charFormat();
                frames.emplace_back(f.doubleProperty(QTextFormat::ImageWidth),
                                    f.doubleProperty(QTextFormat::ImageHeight));
            }
    EXPECT_EQ(frames, (std::vector<QSizeF>{{40, 30}, {40, 20}}));
    // A PNG that does not decode, with no alternative, is a frame too.
    const auto png = Load("{\\rtf1{\\pict\\pngblip\\picwgoal300\\pichgoal150 0102}}");
    EXPECT_TRUE(Images(*png).empty());
    EXPECT_EQ(png->toPlainText(), u"\uFFFC"_s);

    // Laid out, a frame takes its height in its line: the line of the 30-pixel frame is
    // at least that high.
    EmptyFrameHandler::Register(*doc);
    doc->setTextWidth(600);
    QTextBlock frameBlock = doc->findBlock(doc->toPlainText().indexOf(u'x'));
    ASSERT_TRUE(frameBlock.isValid());
    EXPECT_GE(doc->documentLayout()->blockBoundingRect(frameBlock).height(), 30.0);
}

TEST(RtfDocument, PicturesAreSizedAndHeldAsResources) {
    const auto doc = Load(Fixture("pictures.rtf"));
    const auto images = Images(*doc);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_DOUBLE_EQ(images[0].width(), 40.0); // \picwgoal600
    EXPECT_DOUBLE_EQ(images[0].height(), 30.0);
    EXPECT_DOUBLE_EQ(images[1].width(), 8.0); // 4 px at 200 %
    EXPECT_DOUBLE_EQ(images[1].height(), 1.5);
    EXPECT_NE(images[0].name(), images[1].name());
    for (const QTextImageFormat& f : images) {
        // Already among the document's resources: nothing has to be loaded to show it.
        EXPECT_TRUE(f.name().startsWith(u"labdesk-rtf-image:"_s)) << f.name().toStdString();
        const QVariant image = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
        ASSERT_EQ(image.userType(), QMetaType::QImage);
        EXPECT_EQ(image.value<QImage>().size(), QSize(4, 3));
    }
    // The metafile cut short before "z" is an empty frame.
    EXPECT_EQ(Blocks(*doc), (QStringList{u"x\uFFFCy"_s, u"\uFFFC"_s, u"\uFFFCz"_s, u""_s}));

    const auto jpeg = Load(Fixture("picture_jpeg_bin.rtf"));
    const auto jpegs = Images(*jpeg);
    ASSERT_EQ(jpegs.size(), 1u); // the second is no JPEG
    EXPECT_DOUBLE_EQ(jpegs[0].width(), 80.0);
    EXPECT_DOUBLE_EQ(jpegs[0].height(), 60.0);
    EXPECT_EQ(
        jpeg->resource(QTextDocument::ImageResource, QUrl(jpegs[0].name())).value<QImage>().size(),
        QSize(8, 6));
}

TEST(RtfDocument, FieldsAndObjectsShowOnlyTheirResult) {
    const auto doc = Load(Fixture("fields_objects.rtf"));
    EXPECT_EQ(doc->toPlainText(), u"link pic inc objy\n"_s);
    EXPECT_TRUE(Images(*doc).empty());
    EXPECT_FALSE(FormatOf(*doc, u"link"_s).isAnchor());
}

TEST(LoadDocument, ReadsTheFileThroughTheOneReader) {
    const QString path = QStringLiteral(LABDESK_TEST_DATA "/rtf/wordpad_russian.rtf");
    const auto doc = LoadDocument(path, ViewerFont());
    EXPECT_EQ(doc->toPlainText(), Load(Fixture("wordpad_russian.rtf"))->toPlainText());
}

TEST(LoadDocument, FailuresAreThoseOfTheViewer) {
    QTemporaryDir dir;
    const QString missing = dir.path() + u"/нет.thr"_s;
    try {
        LoadDocument(missing, ViewerFont());
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"Cannot open file "_s + missing);
    }
    EXPECT_THROW(LoadDocument(dir.path(), ViewerFont()), EFOpenError);

    // A read that fails after the open is the control's failure to load.
    try {
        LoadDocument(u"/proc/self/mem"_s, ViewerFont());
        FAIL() << "no exception";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), u"Failed to Load Stream"_s);
    }

    // A file past the size bound is refused before anything is read, however sparse.
    QFile huge(dir.path() + u"/huge.thr"_s);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kDocumentMaxBytes + 1));
    huge.close();
    try {
        LoadDocument(huge.fileName(), ViewerFont());
        FAIL() << "no exception";
    } catch (const EFileTooLarge& e) {
        EXPECT_EQ(e.Message(), u"File too large: %1 holds more than %2 bytes"_s.arg(huge.fileName())
                                   .arg(kDocumentMaxBytes));
    }

    QFile empty(dir.path() + u"/empty.qst"_s);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(Blocks(*LoadDocument(empty.fileName(), ViewerFont())), QStringList{u""_s});
}

} // namespace

// The sample course's review questions: the title is centred, the questions below it are
// not (their list resets the paragraph formatting the title set).
TEST(SampleCourse, ReviewQuestionsAreNotCentredLikeTheirTitle) {
    for (const char* lab : {"lab1", "lab2", "lab3"}) {
        QFile f(QStringLiteral(LABDESK_COURSE_SOURCE "/") + QLatin1String(lab) + ".qst");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << lab;
        const auto doc = Load(f.readAll());
        QTextBlock block = doc->begin();
        EXPECT_TRUE(block.blockFormat().alignment() & Qt::AlignHCenter) << lab << ": the title";
        int questions = 0;
        for (block = block.next(); block.isValid(); block = block.next()) {
            if (block.text().trimmed().isEmpty())
                continue;
            ++questions;
            EXPECT_FALSE(block.blockFormat().alignment() & Qt::AlignHCenter)
                << lab << ": " << block.text().toStdString();
        }
        EXPECT_GT(questions, 3) << lab;
    }
}
// Word gives a nested table's cell edges from the margin: in the outer table's second cell
// its first column starts at that cell's left edge, so the table fits the cell.
TEST(RtfDocument, ANestedTableInALaterCellFitsItsCell) {
    const auto doc = Load(Fixture("nested_table_second_cell.rtf"));
    const std::vector<QTextTable*> outer = NestedTables(doc->rootFrame());
    ASSERT_EQ(outer.size(), 1u);
    const std::vector<QTextTable*> inner = NestedTables(outer[0]);
    ASSERT_EQ(inner.size(), 1u);
    const auto widths = inner[0]->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 2286 / 15.0);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), (9468 - 7074) / 15.0);
    EXPECT_EQ(inner[0]->format().leftMargin(), 0);
    // Laid out in the viewer's width, the document is as wide as the outer table's columns
    // and their borders, not pushed out by the inner table.
    doc->setTextWidth(627);
    EXPECT_LT(doc->size().width(), (4788 + 108 + 9576 - 4788) / 15.0 + 20);
}

// Row heights and the cells' top and bottom padding hold rows open as the writer drew them;
// each row of the fixture is a table of its own, measured laid out against the plain one.
TEST(RtfDocument, RowHeightsAndCellPaddingHoldRowsOpen) {
    const auto doc = Load(Fixture("row_heights.rtf"));
    doc->setTextWidth(627);
    const std::vector<QTextTable*> tables = NestedTables(doc->rootFrame());
    ASSERT_EQ(tables.size(), 8u);
    auto height = [&](size_t i) {
        return doc->documentLayout()->frameBoundingRect(tables[i]).height();
    };
    const qreal line = height(0);
    ASSERT_GT(line, 10);
    ASSERT_LT(line, 40);
    struct Row {
        size_t table;
        const char* text;
        qreal expected; // pixels
    };
    const Row rows[] = {
        {1, "at least 600 twips", 40},
        {2, "exactly 900 twips, kept as at least", 60},
        {3, "row padding 150 + 150", line + 20},
        {4, "cell padding: \\clpadl the top 300, \\clpadb 75; \\clpadt is the left", line + 25},
        {5, "padding without its unit word", line},
        {6, "600 twips with the padding inside them", 40},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(height(row.table), row.expected, 1.5) << row.text;
    // Three lines in one cell grow the row past its least height.
    EXPECT_GT(height(7), 3 * line - 3);
    EXPECT_EQ(CellText(tables[7], 0, 0), u"one"_s);
}
