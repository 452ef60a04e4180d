#include "course/Catalogue.h"
#include "base/Exception.h"
#include "base/FileIO.h"
#include "course/Lab.h"
#include "course/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> LinesOf(const QByteArray& bytes) {
    Catalogue c;
    c.LoadBytes(bytes);
    std::vector<std::string> lines;
    for (int i = 0; i < c.LineCount(); ++i)
        lines.push_back(c.Line(i).toByteArray().toStdString());
    return lines;
}

struct SplitCase {
    const char* name;
    QByteArray bytes;
    std::vector<std::string> lines;
};

} // namespace

TEST(CatalogueSplit, LineEndsAndNul) {
    const SplitCase cases[] = {
        {"empty file", "", {}},
        {"one line end only", "\r\n", {""}},
        {"no final line end", "a=1\r\nb=2", {"a=1", "b=2"}},
        {"final CR LF adds no line", "a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"each final line end beyond adds one", "a\r\n\r\n\n", {"a", "", ""}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"NUL ends the text mid-line", QByteArray("ab=c\r\nde\0f\r\ng", 13), {"ab=c", "de"}},
        {"NUL at a line start adds no line", QByteArray("ab\r\n\0cd", 7), {"ab"}},
        {"nothing trimmed", " a = b \t\r\n", {" a = b \t"}},
        {"BOM kept as characters", "\xEF\xBB\xBFx=y", {"\xEF\xBB\xBFx=y"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.name;
}

TEST(CatalogueLookup, TitlesAndBaseNames) {
    Catalogue c;
    // 0 ordinary, 1 duplicate title in other case (Cyrillic), 2 no "=", 3 leading "=",
    // 4 second leading "=", 5 trailing "=", 6 blanks around "=", 7 several "=".
    c.LoadBytes("\xCB\xE0\xE1 1=lab1\r\n"
                "\xEB\xC0\xC1 1=other\r\n"
                "no equals\r\n"
                "=first-empty\r\n"
                "=second-empty\r\n"
                "Tail=\r\n"
                "Blank = b\r\n"
                "Eq=a=b\r\n");
    EXPECT_EQ(c.LineCount(), 8);
    EXPECT_EQ(c.TitleAt(0), QByteArrayView("\xCB\xE0\xE1 1"));
    EXPECT_EQ(c.TitleAt(2), QByteArrayView(""));
    EXPECT_EQ(c.TitleAt(6), QByteArrayView("Blank "));
    EXPECT_EQ(c.BaseNameFor(c.TitleAt(1)), QByteArrayView("lab1")) << "first line wins, any case";
    EXPECT_EQ(c.BaseNameFor(c.TitleAt(2)), QByteArrayView("first-empty"));
    EXPECT_EQ(c.BaseNameFor(c.TitleAt(4)), QByteArrayView("first-empty"));
    EXPECT_EQ(c.BaseNameFor("tail"), QByteArrayView(""));
    EXPECT_EQ(c.BaseNameFor("BLANK "), QByteArrayView(" b"));
    EXPECT_EQ(c.BaseNameFor("Blank"), QByteArrayView("")) << "the blank belongs to the title";
    EXPECT_EQ(c.BaseNameFor("eq"), QByteArrayView("a=b"));
    EXPECT_EQ(c.BaseNameFor("missing"), QByteArrayView(""));
}

TEST(CatalogueLookup, EmptyTitleWithoutLeadingEqualsFindsNothing) {
    Catalogue c;
    c.LoadBytes("\r\nA=a\r\n");
    EXPECT_EQ(c.BaseNameFor(c.TitleAt(0)), QByteArrayView(""));
}

TEST(CatalogueLookup, Cp1251CaseRules) {
    struct {
        QByteArray a, b;
        bool equal;
    } cases[] = {
        {"ABC", "abc", true},
        {"\xA8\xC6", "\xB8\xE6", true},                 // Ё Ж / ё ж
        {"\xC0\xDF", "\xE0\xFF", true},                 // А Я / а я
        {"\xB2\xAF\xAA\xA1", "\xB3\xBF\xBA\xA2", true}, // І Ї Є Ў
        {"\x80\x8A", "\x90\x9A", true},                 // Ђ Љ
        {"\xC0", "A", false},                           // Cyrillic А is not Latin A
        {"\xE5", "\xB8", false},                        // е is not ё
        {"a ", "a", false},
    };
    for (const auto& c : cases) {
        Catalogue cat;
        cat.LoadBytes(c.a + "=hit\r\n");
        EXPECT_EQ(cat.BaseNameFor(c.b) == QByteArrayView("hit"), c.equal)
            << c.a.toHex().constData();
    }
}

class DocumentPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetExecutablePathForTesting(dir.path() + "/labdesk");
        InitProgramFolder();
    }
    void TearDown() override { SetExecutablePathForTesting({}); }
    void Touch(const QString& rel) {
        const QString path = dir.path() + "/" + rel;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString Folder() const { return dir.path() + "/"; }
    QTemporaryDir dir;
};

TEST_F(DocumentPathTest, FormedFromTheTitlesBaseName) {
    Catalogue c;
    c.LoadBytes("A=one\r\na=two\r\nB=\r\nC=sub\\Doc.txt\r\nD= sp\r\n\xC4=\xE4\xEE\xEA\r\n");
    EXPECT_EQ(ProgramFolder(), Folder());
    EXPECT_EQ(DocumentPath(c, 0, DocumentKind::Theory), Folder() + "one.thr");
    EXPECT_EQ(DocumentPath(c, 1, DocumentKind::Tasks), Folder() + "one.tsk") << "duplicate title";
    EXPECT_EQ(DocumentPath(c, 2, DocumentKind::Questions), Folder() + ".qst");
    EXPECT_EQ(DocumentPath(c, 3, DocumentKind::Theory), Folder() + "sub/Doc.txt.thr");
    EXPECT_EQ(DocumentPath(c, 4, DocumentKind::Theory), Folder() + " sp.thr");
    EXPECT_EQ(DocumentPath(c, 5, DocumentKind::Theory), Folder() + QString::fromUtf8("док.thr"));
}

TEST_F(DocumentPathTest, MatchesFoldersAndFilesIgnoringCaseWhenExactIsMissing) {
    Touch("Labs/Lab1.THR");
    Touch(QString::fromUtf8("Папка/Док.thr"));
    Touch("both.thr");
    Touch("BOTH.thr");
    Catalogue c;
    c.LoadBytes("x=labs\\lab1\r\ny=\xEF\xE0\xEF\xEA\xE0\\\xE4\xEE\xEA\r\nz=both\r\nw=none\\x\r\n");
    EXPECT_EQ(DocumentPath(c, 0, DocumentKind::Theory), Folder() + "Labs/Lab1.THR");
    EXPECT_EQ(DocumentPath(c, 1, DocumentKind::Theory),
              Folder() + QString::fromUtf8("Папка/Док.thr"));
    EXPECT_EQ(DocumentPath(c, 2, DocumentKind::Theory), Folder() + "both.thr") << "exact first";
    EXPECT_EQ(DocumentPath(c, 3, DocumentKind::Theory), Folder() + "none/x.thr") << "as formed";
}

TEST_F(DocumentPathTest, LoadFailureLeavesTheCatalogueEmpty) {
    Catalogue c;
    const FilePath path = ContentPath("Descript.map");
    try {
        c.Load(path);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path.Text());
    }
    EXPECT_EQ(c.LineCount(), 0);
}

TEST_F(DocumentPathTest, CatalogueOverTheSizeBoundIsRefusedUnread) {
    Catalogue c;
    c.LoadBytes("kept=before\r\n");
    QFile f(ContentPath("Descript.map").Text());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kCatalogueMaxBytes + 1)); // sparse: nothing to read
    f.close();
    try {
        c.Load(f.fileName());
        FAIL() << "no exception";
    } catch (const EFileTooLarge& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File too large: %1 holds more than %2 bytes")
                                   .arg(f.fileName())
                                   .arg(kCatalogueMaxBytes));
    }
    EXPECT_EQ(c.LineCount(), 0);
}

// Old 8.3 copies carry the program's fixed names in capitals; they are found the way
// document files are, exact name first.
TEST_F(DocumentPathTest, FixedNamesAreFoundIgnoringCase) {
    Touch("DESCRIPT.MAP");
    Touch("RESOURCE.DAT");
    Touch("resource.dat");
    EXPECT_EQ(FindContentPath("Descript.map"), Folder() + "DESCRIPT.MAP");
    EXPECT_EQ(FindContentPath("RESOURCE.DAT"), Folder() + "RESOURCE.DAT") << "exact first";
    Touch("Resource.dat");
    EXPECT_EQ(FindContentPath("Resource.dat"), Folder() + "Resource.dat") << "exact first";
    EXPECT_EQ(FindContentPath("Missing.map"), Folder() + "Missing.map") << "as formed";
}

// A program folder whose name is not valid UTF-8 (Windows-1251, as an archive made on
// Windows unpacks it) still reaches its files, and a failure names it readably.
TEST_F(DocumentPathTest, AWindows1251FolderNameIsKeptAsBytes) {
    const QByteArray course = QFile::encodeName(dir.path()) + "/\xCA\xF3\xF0\xF1";
    ASSERT_EQ(::mkdir(course.constData(), 0755), 0);
    // The same archive's document names are Windows-1251 too ("Док.qst").
    for (const char* name : {"/Descript.map", "/Lab.THR", "/\xC4\xEE\xEA.qst"}) {
        const int fd = ::open((course + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const char text[] = "A=lab\r\n\xC4=\xE4\xEE\xEA\r\n";
        ASSERT_EQ(::write(fd, text, sizeof text - 1), ssize_t(sizeof text - 1));
        ::close(fd);
    }
    SetExecutablePathForTesting(FilePath::FromNative(course + "/labdesk"));
    InitProgramFolder();
    EXPECT_EQ(ProgramFolder().Native(), course + "/");
    Catalogue c;
    c.Load(FindContentPath("Descript.map"));
    ASSERT_EQ(c.LineCount(), 2);
    EXPECT_TRUE(FileExists(DocumentPath(c, 0, DocumentKind::Theory)));
    EXPECT_EQ(DocumentPath(c, 1, DocumentKind::Questions).Native(), course + "/\xC4\xEE\xEA.qst");
    EXPECT_FALSE(FileExists(DocumentPath(c, 0, DocumentKind::Tasks)));
    try {
        ReadWholeFile(DocumentPath(c, 0, DocumentKind::Tasks));
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot open file " + dir.path() + QString::fromUtf8("/Курс/lab.tsk"));
    }
}

// A lab's record holds what DocumentPath finds for each kind, from the folders matched
// once: each document on its own is exact, matched without regard to case, or as formed.
TEST_F(DocumentPathTest, ALabRecordHoldsTheTitleAndThePathsDocumentPathFinds) {
    Touch("Labs/Lab1.THR");
    Touch("Labs/lab1.qst");
    Touch("top.thr");
    Touch("TOP.TSK");
    Catalogue c;
    c.LoadBytes("\xCB\xE0\xE1 1=labs\\lab1\r\n"
                "Top=top\r\n"
                "top=ignored\r\n"
                "Nowhere=none\\x\r\n"
                "no equals\r\n"
                "Trailing=Labs\\\r\n");
    const std::vector<std::pair<int, std::array<QString, 3>>> expected = {
        {0, {"Labs/Lab1.THR", "labs/lab1.tsk", "Labs/lab1.qst"}},
        {1, {"top.thr", "TOP.TSK", "top.qst"}},
        {2, {"top.thr", "TOP.TSK", "top.qst"}},
        {3, {"none/x.thr", "none/x.tsk", "none/x.qst"}},
        {4, {".thr", ".tsk", ".qst"}},
        {5, {"Labs/.thr", "Labs/.tsk", "Labs/.qst"}},
    };
    const DocumentKind kinds[] = {DocumentKind::Theory, DocumentKind::Tasks,
                                  DocumentKind::Questions};
    for (const auto& [line, paths] : expected) {
        SCOPED_TRACE(line);
        const Lab lab = Lab::Find(c, line);
        EXPECT_EQ(lab.Index(), line);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(lab.Path(kinds[k]), Folder() + paths[k]) << k;
            EXPECT_EQ(lab.Path(kinds[k]), DocumentPath(c, line, kinds[k])) << k;
        }
    }
    EXPECT_EQ(Lab::Find(c, 0).Title(), QString::fromUtf8("Лаб 1"));
    EXPECT_EQ(Lab::Find(c, 2).Title(), "top") << "its own line's title";
    EXPECT_EQ(Lab::Find(c, 4).Title(), QString());
}
