// The course-wide search over a small course folder: matches in RTF tables, in plain text,
// across letter case and ё, in a lab kept in a sub-folder; documents that cannot be read
// are counted, not reported; a changed document is read again.
#include "course_search/CourseSearch.h"
#include "GuiTestEnvironment.h"
#include "base/CodePage.h"
#include "course/Catalogue.h"
#include "course/ProgramFolder.h"
#include "course_search/CourseIndex.h"
#include "reading/SelectedText.h"
#include "reading/TextMatch.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("course_search_test"));

QByteArray Cp1251(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        int b = 0;
        while (b < 256 && Cp1251ToUnicode(static_cast<unsigned char>(b)) != c.unicode())
            ++b;
        bytes += char(b < 256 ? b : '?');
    }
    return bytes;
}

// An RTF document as a word processor writes one: Windows-1251 text, a table in the middle.
QByteArray Rtf(const QString& before, const QString& cell1, const QString& cell2,
               const QString& after) {
    return Cp1251(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss"
                                 "\\fcharset204 Arial;}}\r\n\\pard %1\\par\r\n"
                                 "\\trowd\\cellx3000\\cellx6000\\pard\\intbl %2\\cell %3\\cell"
                                 "\\row\r\n\\pard %4\\par}\r\n")
                      .arg(before, cell1, cell2, after));
}

class CourseSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        SetProgramFolder(FilePath(dir_.path() + QLatin1Char('/')));
        Write("Descript.map", Cp1251(QStringLiteral("Первая=lab1\r\nВторая=labs\\lab2\r\n"
                                                    "Третья=lab3\r\nпервая=lab9\r\n")));
        // Lab 1: the word in a table cell, and in plain text in capitals and with ё.
        Write("lab1.thr", Rtf(QStringLiteral("Введение"), QStringLiteral("Тип"),
                              QStringLiteral("Указатель на int"), QStringLiteral("Конец")));
        Write("lab1.tsk", Cp1251(QStringLiteral("УКАЗАТЕЛЬ и ёлка\r\nЕлка\nзелёный")));
        // Lab 2 lies in a sub-folder; its questions are missing, which is no failure.
        Write("labs/lab2.thr", Rtf(QStringLiteral("Новогодняя ёлка"), QStringLiteral("а"),
                                   QStringLiteral("б"), QStringLiteral("зеленый")));
        // Lab 3: one document past the size bound, one locked by another program.
        Write("lab3.thr", {});
        ASSERT_EQ(::truncate(QFile::encodeName(Path("lab3.thr")).constData(), (64 << 20) + 1), 0);
        Write("lab3.tsk", Cp1251(QStringLiteral("ёлка")));
        // Line 3 repeats line 0's title: it leads to lab 1's documents, never to lab9.
        Write("lab9.thr", Cp1251(QStringLiteral("ёлка")));
        catalogue_.Load(FilePath(Path("Descript.map")));
    }

    QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    void Write(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Holds an exclusive lock on a file, as another program reading it with no sharing does.
    int Lock(const QString& name) const {
        const int fd = ::open(QFile::encodeName(Path(name)).constData(), O_RDONLY);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }

    CourseHits Search(const QString& needle) {
        index_.Refresh(CourseDocuments(catalogue_), [](int, int) { return true; });
        return index_.Search(TextMatch(needle), [] { return false; });
    }

    QTemporaryDir dir_;
    Catalogue catalogue_;
    CourseIndex index_;
};

struct Found {
    int line;
    DocumentKind kind;
    int count;
    bool operator==(const Found& o) const {
        return line == o.line && kind == o.kind && count == o.count;
    }
};
void PrintTo(const Found& f, std::ostream* os) {
    *os << "{line " << f.line << ", kind " << int(f.kind) << ", " << f.count << "}";
}

std::vector<Found> Summary(const CourseHits& hits) {
    std::vector<Found> found;
    for (const DocumentHits& d : hits.documents)
        found.push_back({d.line, d.kind, d.count});
    return found;
}

TEST_F(CourseSearchTest, FindsByTheViewersRuleInCatalogueOrder) {
    const int fd = Lock("lab3.tsk");
    struct Case {
        const char16_t* needle;
        std::vector<Found> found;
    };
    const Case cases[] = {
        // A table cell and capitals in plain text.
        {u"указатель", {{0, DocumentKind::Theory, 1}, {0, DocumentKind::Tasks, 1}}},
        // е finds е and ё, in the sub-folder lab too; ё finds only ё.
        {u"елка", {{0, DocumentKind::Tasks, 2}, {1, DocumentKind::Theory, 1}}},
        {u"ёлка", {{0, DocumentKind::Tasks, 1}, {1, DocumentKind::Theory, 1}}},
        {u"ЗЕЛЕНЫЙ", {{0, DocumentKind::Tasks, 1}, {1, DocumentKind::Theory, 1}}},
        {u"зелёный", {{0, DocumentKind::Tasks, 1}}},
        // A match lies within one paragraph (a cell is one), never across a line end.
        {u"ёлка Елка", {}},
        {u"Тип Указатель", {}},
        {u"нет такого", {}},
    };
    for (const Case& c : cases) {
        const CourseHits hits = Search(QString::fromUtf16(c.needle));
        EXPECT_EQ(Summary(hits), c.found) << QString::fromUtf16(c.needle).toStdString();
        // The document past the bound and the locked one; the missing questions are no failure.
        EXPECT_EQ(hits.unreadable, 2);
    }
    ::close(fd);
}

TEST_F(CourseSearchTest, GivesEachMatchWithItsLineAndOrdinal) {
    const CourseHits hits = Search(QStringLiteral("елка"));
    ASSERT_EQ(hits.documents.size(), 3u) << "lab1.tsk, labs/lab2.thr, lab3.tsk";
    const DocumentHits& tasks = hits.documents[0];
    ASSERT_EQ(tasks.first.size(), 2u);
    EXPECT_EQ(tasks.first[0].text, QStringLiteral("УКАЗАТЕЛЬ и ёлка"));
    EXPECT_EQ(tasks.first[0].text.mid(tasks.first[0].at, tasks.first[0].length),
              QStringLiteral("ёлка"));
    EXPECT_EQ(tasks.first[0].ordinal, 0);
    EXPECT_EQ(tasks.first[1].text, QStringLiteral("Елка"));
    EXPECT_EQ(tasks.first[1].ordinal, 1);
}

TEST_F(CourseSearchTest, ExcerptOfALongParagraphKeepsTheMatchInSight) {
    const QString words = QStringLiteral("слово ").repeated(100);
    const QString text = words + QStringLiteral("указатель\tи\u2028ещё ") + words;
    const qsizetype at = words.size();
    const MatchLine line = MatchExcerpt(text, at, 9);
    EXPECT_EQ(line.text.mid(line.at, line.length), QStringLiteral("указатель"));
    EXPECT_TRUE(line.text.startsWith(QStringLiteral("…слово ")));
    EXPECT_TRUE(line.text.endsWith(QStringLiteral("…")));
    EXPECT_LE(line.text.size(), 170);
    EXPECT_TRUE(line.text.contains(QStringLiteral("указатель и ещё"))) << "breaks as spaces";
}

TEST_F(CourseSearchTest, ReadsAChangedDocumentAgain) {
    EXPECT_EQ(Summary(Search(QStringLiteral("сосна"))), std::vector<Found>{});
    // The same size and another time, then another size.
    Write("lab1.tsk", Cp1251(QStringLiteral("УКАЗАТЕЛЬ и сосна\r\nЕлка\nзелёный")));
    const QByteArray native = QFile::encodeName(Path("lab1.tsk"));
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    EXPECT_EQ(Summary(Search(QStringLiteral("сосна"))),
              (std::vector<Found>{{0, DocumentKind::Tasks, 1}}));
    Write("lab1.tsk", Cp1251(QStringLiteral("сосна, сосна")));
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    EXPECT_EQ(Summary(Search(QStringLiteral("сосна"))),
              (std::vector<Found>{{0, DocumentKind::Tasks, 2}}));
    // A document that becomes readable is found; one deleted is gone.
    Write("lab3.thr", Cp1251(QStringLiteral("сосна")));
    ASSERT_TRUE(QFile::remove(Path("lab1.tsk")));
    const CourseHits hits = Search(QStringLiteral("сосна"));
    EXPECT_EQ(Summary(hits), (std::vector<Found>{{2, DocumentKind::Theory, 1}}));
    EXPECT_EQ(hits.unreadable, 0);
}

// The worker: the first search reads the course and says how far it has got; a search
// asked for while another runs replaces it, and only the latest reports.
TEST_F(CourseSearchTest, WorkerReportsOnlyTheLatestSearch) {
    CourseSearch search(catalogue_);
    std::vector<QString> found;
    std::vector<std::pair<int, int>> reading;
    QEventLoop loop;
    QObject::connect(&search, &CourseSearch::Found, [&](const CourseHits& hits) {
        found.push_back(hits.needle);
        loop.quit();
    });
    QObject::connect(&search, &CourseSearch::Reading,
                     [&](int done, int total) { reading.emplace_back(done, total); });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    search.Find(QStringLiteral("у"));
    search.Find(QStringLiteral("ук"));
    search.Find(QStringLiteral("указатель"));
    loop.exec();
    ASSERT_FALSE(reading.empty());
    EXPECT_EQ(reading.back().first, reading.back().second);
    EXPECT_EQ(reading.back().second, 5) << "lab1 ×2, lab2, lab3 ×2, nothing of lab9";
    EXPECT_EQ(found, std::vector<QString>{QStringLiteral("указатель")});
    EXPECT_GT(search.IndexTextLength(), 0);
}

// Typing on narrows the search to the documents the shorter needle found in, unless a
// document changed between the keystrokes.
TEST_F(CourseSearchTest, WorkerNarrowsAsOneTypesButSeesChangedDocuments) {
    CourseSearch search(catalogue_);
    CourseHits last;
    QEventLoop loop;
    QObject::connect(&search, &CourseSearch::Found, [&](const CourseHits& hits) {
        last = hits;
        loop.quit();
    });
    auto find = [&](const QString& needle) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        search.Find(needle);
        loop.exec();
        EXPECT_EQ(last.needle, needle);
        return Summary(last);
    };
    EXPECT_EQ(find(QStringLiteral("ук")),
              (std::vector<Found>{{0, DocumentKind::Theory, 1}, {0, DocumentKind::Tasks, 1}}));
    EXPECT_EQ(find(QStringLiteral("указатель")),
              (std::vector<Found>{{0, DocumentKind::Theory, 1}, {0, DocumentKind::Tasks, 1}}));
    EXPECT_EQ(find(QStringLiteral("сос")), std::vector<Found>{});
    Write("labs/lab2.thr", Cp1251(QStringLiteral("сосна")));
    EXPECT_EQ(find(QStringLiteral("сосна")), (std::vector<Found>{{1, DocumentKind::Theory, 1}}));
    // A needle that is no continuation searches everything again.
    EXPECT_EQ(find(QStringLiteral("ёлка")),
              (std::vector<Found>{{0, DocumentKind::Tasks, 1}, {2, DocumentKind::Tasks, 1}}));
}

} // namespace

#include "course_search/DocumentText.h"
#include "course_search/IndexedText.h"
#include "reading/DocumentSearch.h"
#include "richtext/DocumentLimits.h"
#include "richtext/DocumentLoader.h"

#include <QDirIterator>
#include <QTextCursor>
#include <limits>

namespace {

// What the index finds in a document is what the viewer's find finds there, match for match
// in the same order (a result opens the viewer at its match by its number): every RTF
// fixture, the sample course, and a paragraph long enough to be cut for layout.
TEST(CourseSearchAgreesWithTheViewer, OnEveryFixtureAndNeedle) {
    std::vector<std::pair<QString, QByteArray>> documents;
    for (const char* folder : {LABDESK_TEST_DATA "/rtf", LABDESK_COURSE_SOURCE}) {
        QDirIterator it(QString::fromUtf8(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".rtf")) || path.endsWith(QLatin1String(".thr")) ||
                path.endsWith(QLatin1String(".tsk")) || path.endsWith(QLatin1String(".qst"))) {
                QFile f(path);
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                documents.emplace_back(path, f.readAll());
            }
        }
    }
    ASSERT_GT(documents.size(), 20u);
    const QString words = QStringLiteral("альфа бета гамма ").repeated(kDocumentMaxBlockChars / 8);
    documents.emplace_back(QStringLiteral("a long line"), Cp1251(words));
    const char16_t* needles[] = {u"а", u"е", u"ё", u"а б", u"ТАБЛ", u"the", u" ", u"цикл", u"1"};
    int narrow = 0;
    for (const auto& [name, bytes] : documents) {
        const std::unique_ptr<QTextDocument> document = LoadDocumentBytes(bytes, QFont());
        const QString text = DocumentText(*document);
        for (const char16_t* n : needles) {
            const TextMatch match{QStringView(n)};
            QStringList here, excerpts;
            for (qsizetype at = match.IndexIn(text); at >= 0;
                 at = match.IndexIn(text, at + match.Length())) {
                here << text.mid(at, match.Length());
                excerpts << MatchExcerpt(text, at, match.Length()).text;
            }
            // The index's own form of the text (one byte a character where it fits) finds
            // the same, with the same excerpts.
            const IndexedText indexed(text);
            narrow += indexed.IsNarrow();
            std::vector<MatchLine> lines;
            const int count = indexed.Find(match, match.ForAlphabet(IndexedText::Alphabet()),
                                           std::numeric_limits<int>::max(), lines);
            EXPECT_EQ(count, here.size()) << name.toStdString();
            QStringList indexedExcerpts;
            for (const MatchLine& line : lines)
                indexedExcerpts << line.text;
            EXPECT_EQ(indexedExcerpts, excerpts) << name.toStdString();
            DocumentSearch search(nullptr);
            search.Start(document.get(), QString::fromUtf16(n));
            search.RunToEnd();
            QStringList there;
            for (int i = 0; i < int(search.Matches().size()); ++i) {
                QTextCursor cursor(document.get());
                cursor.setPosition(search.Matches()[size_t(i)]);
                cursor.setPosition(search.MatchEnd(i), QTextCursor::KeepAnchor);
                there << SelectedText(cursor);
            }
            EXPECT_EQ(here, there)
                << name.toStdString() << " " << QString::fromUtf16(n).toStdString();
        }
    }
    // Both forms are met: most documents fit one byte a character, some do not.
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow, int(documents.size() * std::size(needles)));
}

} // namespace
