#include "base/Exception.h"
#include "base/FileIO.h"
#include "course/FailureText.h"
#include "course/ProgramFolder.h"
#include "main_window/MainLayout.h"
#include "shell/Startup.h"
#include "shell/TerminationSignals.h"
#include "toolkit/Font.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST(ApplicationTitle, FromTheExecutableName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/labs/COURSE.EXE", "Course"},
        {"/labs/lab.browser.exe", "lab"},
        {"/opt/course/labdesk", "labdesk"},
        {"/x/LabDesk", "Labdesk"},
        {"/x/ПРОГРАММА.bin", "Программа"},
        {"/x/.hidden", ""},
        {"/x/a", "a"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(ApplicationTitleFromPath(QString::fromUtf8(path)), QString::fromUtf8(title))
            << path;
}

TEST(ProgramFolderTest, EverythingUpToTheLastSlash) {
    EXPECT_EQ(FolderOfPath("/home/u/labs/labdesk"), "/home/u/labs/");
    EXPECT_EQ(FolderOfPath("/labdesk"), "/");
    SetExecutablePathForTesting("/srv/course/labdesk");
    InitProgramFolder();
    EXPECT_EQ(ContentPath("Descript.map"), "/srv/course/Descript.map");
    EXPECT_EQ(ContentPath("sub/x.thr"), "/srv/course/sub/x.thr");
    SetExecutablePathForTesting({});
    InitProgramFolder();
    EXPECT_TRUE(ProgramFolder().Native().endsWith('/'));
    EXPECT_TRUE(FileExists(ExecutablePath())) << "the test binary's own path";
}

// A path is shown part by part: UTF-8 where a part is valid UTF-8, else Windows-1251.
TEST(FilePathTest, TextForDisplay) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"/srv/course/Descript.map", "/srv/course/Descript.map"},
        {"/srv/\xD0\x9A\xD1\x83\xD1\x80\xD1\x81/a.thr", "/srv/Курс/a.thr"},
        {"/srv/\xCA\xF3\xF0\xF1/Descript.map", "/srv/Курс/Descript.map"},
        {"/\xCA\xF3\xF0\xF1/\xD0\x94\xD0\xBE\xD0\xBA.thr", "/Курс/Док.thr"},
        {"/x/\xC0", "/x/А"},
        {"", ""},
    };
    for (const auto& [native, text] : cases)
        EXPECT_EQ(FilePath::FromNative(native).Text(), QString::fromUtf8(text))
            << native.toHex().constData();
    // The bytes themselves are kept for every open.
    const QByteArray cp1251 = "/srv/\xCA\xF3\xF0\xF1/";
    EXPECT_EQ(FolderOfPath(FilePath::FromNative(cp1251 + "labdesk")).Native(), cp1251);
}

TEST(FailureTextTest, FullStopRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot open file /a/Descript.map", "Cannot open file /a/Descript.map."},
        {"Already ends.", "Already ends."},
        {"Ends with paren)", "Ends with paren)"},
        {"Ends with comma,", "Ends with comma,"},
        {"Ends with hyphen-", "Ends with hyphen-"},
        {"Ends with a blank ", "Ends with a blank "},
        {"Ends with slash/", "Ends with slash/."},
        {"Digit 7", "Digit 7."},
        {"Кириллица", "Кириллица."},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FailureText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(FontRule, PointsAndPixels) {
    EXPECT_EQ(PointsToPixels(8, 96), 11);
    EXPECT_EQ(PointsToPixels(10, 96), 13);
    EXPECT_EQ(PointsToPixels(12, 96), 16);
    EXPECT_EQ(PointsToPixels(9, 96), 12);
    EXPECT_EQ(PointsToPixels(3, 60), 3); // 2.5 rounds away from zero
    EXPECT_EQ(PointsToPixels(-3, 60), -3);
    EXPECT_EQ(PixelsToPoints(11, 96), 8);
    EXPECT_EQ(PixelsToPoints(16, 96), 12);
    EXPECT_EQ(PointsToPixels(8, 120), 13);
}

TEST(MainLayoutTest, Formulas) {
    struct {
        int cw, ch, s;
        MainLayout expect;
    } cases[] = {
        {476, 163, 8, {139, 157, 24, 2, 159, 316, 138}},
        {1024, 702, 12, {666, 340, 36, 2, 342, 682, 665}},
        {477, 163, 8, {139, 157, 24, 2, 159, 316, 138}},
        {478, 163, 8, {139, 158, 24, 2, 160, 318, 138}},
        {2, 10, 8, {-14, 0, 24, 2, 2, 2, -15}},
    };
    for (const auto& c : cases) {
        const MainLayout m = ComputeMainLayout(c.cw, c.ch, c.s);
        EXPECT_EQ(m.buttonTop, c.expect.buttonTop) << c.cw;
        EXPECT_EQ(m.buttonWidth, c.expect.buttonWidth) << c.cw;
        EXPECT_EQ(m.buttonHeight, c.expect.buttonHeight) << c.cw;
        EXPECT_EQ(m.left2, c.expect.left2) << c.cw;
        EXPECT_EQ(m.left3, c.expect.left3) << c.cw;
        EXPECT_EQ(m.groupBoxHeight, c.expect.groupBoxHeight) << c.cw;
        // the row ends at the bottom, with 2 to 4 pixels left on the right
        if (c.cw >= 4) {
            EXPECT_EQ(m.buttonTop + m.buttonHeight, c.ch);
            EXPECT_EQ(c.cw - (m.left3 + m.buttonWidth), (c.cw - 4) % 3 + 2);
        }
    }
}

TEST(ShowRequest, FromTheLauncher) {
    using R = ShowRequest;
    EXPECT_EQ(ParseShowRequest("maximized"), R::Maximized);
    EXPECT_EQ(ParseShowRequest("3"), R::Maximized);
    EXPECT_EQ(ParseShowRequest("Minimized"), R::Minimized);
    EXPECT_EQ(ParseShowRequest("7"), R::Minimized);
    EXPECT_EQ(ParseShowRequest(""), R::Normal);
    EXPECT_EQ(ParseShowRequest("1"), R::Normal);
}

class FileIOTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.path() + "/" + name; }
    void Write(const char* name, const QByteArray& bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void ExpectOpenFailure(const QString& p) {
        try {
            ReadWholeFile(p);
            ADD_FAILURE() << "read " << p.toStdString();
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + p);
        }
    }
    QTemporaryDir dir;
};

TEST_F(FileIOTest, ReadsRegularFilesWhole) {
    QByteArray big(300000, 'x');
    big[299999] = '\0';
    Write("f", big);
    EXPECT_EQ(ReadWholeFile(Path("f")), big);
    Write("empty", "");
    EXPECT_TRUE(ReadWholeFile(Path("empty")).isEmpty());
    ASSERT_EQ(::symlink(Path("f").toUtf8().constData(), Path("link").toUtf8().constData()), 0);
    EXPECT_EQ(ReadWholeFile(Path("link")).size(), big.size());
}

TEST_F(FileIOTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
    ExpectOpenFailure(Path("missing"));
    QDir(dir.path()).mkdir("folder");
    ExpectOpenFailure(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("fifo").toUtf8().constData(), 0600), 0);
    ExpectOpenFailure(Path("fifo")); // no writer: must not hang
    ASSERT_EQ(::symlink("/dev/zero", Path("zero").toUtf8().constData()), 0);
    ExpectOpenFailure(Path("zero")); // must not read without end
    Write("unreadable", "x");
    ::chmod(Path("unreadable").toUtf8().constData(), 0);
    if (::geteuid() != 0)
        ExpectOpenFailure(Path("unreadable"));
}

// Readers share a file; only a holder of an exclusive lock (a writer) keeps it out.
TEST_F(FileIOTest, AnExclusiveLockOfAnotherHolderRefusesTheFileAndASharedOneDoesNot) {
    Write("locked", "x");
    const std::pair<int, bool> holders[] = {{LOCK_EX, false}, {LOCK_SH, true}};
    for (const auto& [lock, readable] : holders) {
        SCOPED_TRACE(lock == LOCK_EX ? "exclusive" : "shared");
        const int fd = ::open(Path("locked").toUtf8().constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, lock), 0);
        if (readable)
            EXPECT_EQ(ReadWholeFile(Path("locked")), "x");
        else
            ExpectOpenFailure(Path("locked"));
        ::close(fd);
        EXPECT_EQ(ReadWholeFile(Path("locked")), "x") << "once the holder let go";
    }
}

// Copies of the program started at once from one folder read the same files at the same
// moment; none of them may be refused.
TEST_F(FileIOTest, ReadersAtTheSameTimeAllGetTheFile) {
    const QByteArray bytes(4 << 20, 'p');
    Write("Resource.dat", bytes);
    std::atomic<int> refused{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                try {
                    if (ReadWholeFile(Path("Resource.dat")) != bytes)
                        ++refused;
                } catch (const Exception&) {
                    ++refused;
                }
            }
        });
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(refused.load(), 0);
}

TEST_F(FileIOTest, ExistenceTest) {
    Write("f", "x");
    Write(".hidden", "x");
    QDir(dir.path()).mkdir("d");
    EXPECT_TRUE(FileExists(Path("f")));
    EXPECT_TRUE(FileExists(Path(".hidden")));
    EXPECT_FALSE(FileExists(Path("d")));
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_FALSE(FileExists(Path("missing/f")));
    EXPECT_FALSE(FileExists(""));
}

// A termination request ends the run with code 0 even while the user-interface thread is
// held by a long piece of work (a document load runs on it), instead of after the work.
class TerminationRequest : public ::testing::TestWithParam<int> {};

// The program's run with its user-interface thread held by work that never looks at the
// event loop; sig comes 100 ms into it.
[[noreturn]] void BusyRunWithRequest(int sig) {
    int argc = 1;
    char name[] = "shell_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TerminationSignals::Install();
    std::thread([sig] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), sig);
    }).detach();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
    }
    std::_Exit(3);
}

TEST_P(TerminationRequest, EndsTheRunWhileTheUserInterfaceThreadIsBusy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EXIT(BusyRunWithRequest(GetParam()), ::testing::ExitedWithCode(0), "");
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30))
        << "the run ended only with the work";
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationRequest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });
