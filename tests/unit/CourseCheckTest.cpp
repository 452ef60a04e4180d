// labdesk-check on course folders made here, each showing what a student would meet.
#include "check/CourseCheck.h"
#include "check/CheckBounds.h"
#include "check/DocumentCheck.h"
#include "check/ProgressLine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A course folder: a catalogue, documents, and the sample course's picture.
class Course {
public:
    Course() { Copy(QStringLiteral(LABDESK_COURSE_SOURCE "/Resource.dat"), "Resource.dat"); }
    QString Folder() const { return dir_.path() + QLatin1Char('/'); }
    void Write(const QString& name, const QByteArray& bytes) const {
        const QString path = Folder() + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
    }
    // A file whose name is these bytes, as an archive made on Windows leaves them.
    void WriteNative(const QByteArray& name, const QByteArray& bytes) const {
        const QByteArray path = QFile::encodeName(Folder()) + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    void Copy(const QString& from, const QString& name) const {
        QFile::remove(Folder() + name);
        ASSERT_TRUE(QFile::copy(from, Folder() + name));
        QFile(Folder() + name)
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                            QFile::ReadOther);
    }
    // A lab with all three documents, as RTF in Windows-1251.
    void Lab(const QString& base) const {
        for (const char* ext : {".thr", ".tsk", ".qst"})
            Write(base + QLatin1String(ext),
                  "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
                  "\\'cb\\'e0\\'e1\\par}\r\n");
    }

private:
    QTemporaryDir dir_;
};

struct Checked {
    CourseCheck::Outcome outcome;
    CourseReport report;
    QString failure;
    std::multiset<std::string> kinds;
    const Finding* First(FindingKind kind) const {
        for (const Finding& f : report.findings)
            if (f.kind == kind)
                return &f;
        return nullptr;
    }
};

Checked Check(const Course& course) {
    CourseCheck check(course.Folder());
    Checked c;
    c.outcome = check.Run();
    c.report = check.Report();
    c.failure = check.Failure();
    for (const Finding& f : c.report.findings)
        c.kinds.insert(FindingKey(f.kind));
    return c;
}

std::string Describe(const CourseReport& report) {
    std::string s;
    for (const Finding& f : report.findings)
        s += std::string(FindingKey(f.kind)) + ": " + f.path.toStdString() + " " +
             f.message.toStdString() + "\n";
    return s;
}

// One course folder for each finding: a sound lab beside the fault, and nothing else found.
struct FindingCase {
    const char* name;
    std::function<void(const Course&)> make;
    std::multiset<std::string> kinds;
    int line = -1; // of the first finding, or -1
    QString path;  // of the first finding, or empty
};

void PrintTo(const FindingCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckFinds : public ::testing::TestWithParam<FindingCase> {};

TEST_P(CheckFinds, TheFaultAndNothingElse) {
    const FindingCase& c = GetParam();
    Course course;
    course.Lab("lab1");
    c.make(course);
    const Checked r = Check(course);
    ASSERT_EQ(r.outcome, CourseCheck::Outcome::Checked) << r.failure.toStdString();
    EXPECT_EQ(r.kinds, c.kinds) << Describe(r.report);
    ASSERT_FALSE(r.report.findings.empty());
    const Finding& first = r.report.findings.front();
    EXPECT_EQ(first.line, c.line) << Describe(r.report);
    EXPECT_EQ(first.path, c.path) << Describe(r.report);
}

const QByteArray kLab1 = "Lab one=lab1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Courses, CheckFinds,
    ::testing::Values(
        FindingCase{"a title that shadows a later one",
                    [](const Course& c) { c.Write("Descript.map", kLab1 + "LAB ONE=lab2\r\n"); },
                    {"shadowed-title"},
                    1,
                    {}},
        FindingCase{"Cyrillic titles that differ in case only",
                    [](const Course& c) {
                        // "Лаб" and "ЛАБ" in Windows-1251
                        c.Write("Descript.map", "\xCB\xE0\xE1=lab1\r\n\xCB\xC0\xC1=lab1\r\n");
                    },
                    {"shadowed-title"},
                    1,
                    {}},
        FindingCase{
            "lines without = and empty titles",
            [](const Course& c) { c.Write("Descript.map", kLab1 + "\r\nno equals\r\n=lab1"); },
            {"empty-entry", "empty-entry", "empty-entry"},
            1,
            {}},
        FindingCase{"a byte-order mark",
                    [](const Course& c) {
                        c.Write("Descript.map", "\xEF\xBB\xBF"
                                                "Lab=lab1");
                    },
                    {"byte-order-mark"},
                    0,
                    {}},
        FindingCase{"a catalogue saved as UTF-8",
                    [](const Course& c) { c.Write("Descript.map", kLab1 + "Лаб=lab1\r\n"); },
                    {"utf8-text"},
                    1,
                    "Descript.map"},
        FindingCase{"a title that leads to no document",
                    [](const Course& c) { c.Write("Descript.map", kLab1 + "Two=lab2"); },
                    {"no-documents"},
                    1,
                    {}},
        FindingCase{"documents found only by the case-insensitive match",
                    [](const Course& c) {
                        c.Write("Descript.map", "Lab=Labs\\One\r\n");
                        c.Lab("labs/one");
                        QFile::remove(c.Folder() + "lab1.thr");
                        QFile::remove(c.Folder() + "lab1.tsk");
                        QFile::remove(c.Folder() + "lab1.qst");
                    },
                    {"case-match", "case-match", "case-match"},
                    0,
                    "labs/one.thr"},
        FindingCase{"a catalogue in other letter case",
                    [](const Course& c) {
                        QFile::remove(c.Folder() + "Descript.map");
                        c.Write("DESCRIPT.MAP", kLab1);
                    },
                    {"case-match"},
                    -1,
                    "DESCRIPT.MAP"},
        FindingCase{"documents named in Windows-1251 on disk",
                    [](const Course& c) {
                        // "лаб" in Windows-1251, in the catalogue and in the file names
                        c.Write("Descript.map", "Lab=\xEB\xE0\xE1");
                        for (const char* ext : {".thr", ".tsk", ".qst"})
                            c.WriteNative("\xEB\xE0\xE1" + QByteArray(ext), "text");
                        for (const char* ext : {".thr", ".tsk", ".qst"})
                            QFile::remove(c.Folder() + "lab1" + ext);
                    },
                    {"case-match", "case-match", "case-match"},
                    0,
                    "лаб.thr"},
        FindingCase{"a document no line reaches",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("old/lab0.QST", "old");
                    },
                    {"unreached-document"},
                    -1,
                    "old/lab0.QST"},
        FindingCase{"RTF with 8-bit text and no Windows-1251 code page",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("lab1.tsk", "{\\rtf1\\ansi \\'cb\\'e0\\'e1}");
                    },
                    {"rtf-code-page"},
                    -1,
                    "lab1.tsk"},
        FindingCase{"RTF with unbalanced groups",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("lab1.thr", "{\\rtf1 a{\\b b}");
                    },
                    {"rtf-read-in-part"},
                    -1,
                    "lab1.thr"},
        FindingCase{"RTF nested deeper than the reader's bound",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("lab1.thr",
                                "{\\rtf1 " + QByteArray(300, '{') + "x" + QByteArray(301, '}'));
                    },
                    {"rtf-read-in-part"},
                    -1,
                    "lab1.thr"},
        FindingCase{"RTF with a picture that does not decode",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("lab1.thr", "{\\rtf1 a{\\pict\\pngblip 0102}}");
                    },
                    {"rtf-read-in-part"},
                    -1,
                    "lab1.thr"},
        FindingCase{"plain text saved as UTF-8",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("lab1.qst", "Вопросы\r\n");
                    },
                    {"utf8-text"},
                    -1,
                    "lab1.qst"},
        FindingCase{"a folder in place of a document",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QFile::remove(c.Folder() + "lab1.tsk");
                        QDir().mkdir(c.Folder() + "lab1.tsk");
                    },
                    {"document-unopenable"},
                    -1,
                    "lab1.tsk"},
        FindingCase{
            "a document others may not read",
            [](const Course& c) {
                c.Write("Descript.map", kLab1);
                QFile(c.Folder() + "lab1.thr").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            },
            {"not-readable-by-others"},
            -1,
            "lab1.thr"},
        FindingCase{"a document past the viewer's bound",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QFile f(c.Folder() + "lab1.thr");
                        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                        ASSERT_TRUE(f.resize(CheckBounds::kDocumentBytes + 1)); // sparse
                    },
                    {"too-large"},
                    -1,
                    "lab1.thr"},
        FindingCase{"a picture that is no JPEG",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("Resource.dat", "BM bitmap");
                    },
                    {"picture"},
                    -1,
                    "Resource.dat"},
        FindingCase{"an empty picture file",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("Resource.dat", "");
                    },
                    {"picture"},
                    -1,
                    "Resource.dat"}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(Check, ASoundCourseHasNoFindings) {
    Course course;
    course.Write("Descript.map", kLab1 + "Lab two=sub\\lab2");
    course.Lab("lab1");
    course.Lab("sub/lab2");
    // A picture that the viewer shows is no finding.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&png, "PNG"));
    course.Write("lab1.thr", "{\\rtf1 a{\\pict\\pngblip " + png.data().toHex() + "}}");
    const Checked r = Check(course);
    ASSERT_EQ(r.outcome, CourseCheck::Outcome::Checked);
    EXPECT_TRUE(r.report.findings.empty()) << Describe(r.report);
    EXPECT_TRUE(r.report.picture.shown);
    EXPECT_GT(r.report.picture.width, 0);
}

TEST(Check, ThePictureFailureIsTheAboutBoxText) {
    Course course;
    course.Write("Descript.map", kLab1);
    course.Lab("lab1");
    course.Write("Resource.dat", "BM bitmap");
    const Checked r = Check(course);
    EXPECT_EQ(r.report.picture.message, QStringLiteral("Not a JPEG file: starts with $42 $4D."));
    QFile::remove(course.Folder() + "Resource.dat");
    EXPECT_EQ(Check(course).report.picture.message,
              QStringLiteral("Cannot open file %1Resource.dat.").arg(course.Folder()));
}

// Each line leads to the documents of the base name that the program's own lookup finds.
TEST(Check, LinesLeadWhereTheLookupLeads) {
    Course course;
    course.Write("Descript.map", "A=a1\r\nb=b1\r\na=a2\r\nno equals\r\n=e1\r\nB=b2\r\n=e2\r\n"
                                 "\xA8=yo1\r\n\xB8=yo2\r\nC=\r\n");
    const Checked r = Check(course);
    const Catalogue& catalogue = r.report.catalogue;
    ASSERT_EQ(catalogue.LineCount(), 10);
    for (int i = 0; i < catalogue.LineCount(); ++i) {
        const int owner = r.report.lines[size_t(i)].owner;
        const QByteArrayView line = owner < 0 ? QByteArrayView() : catalogue.Line(owner);
        const QByteArrayView base =
            owner < 0 ? QByteArrayView() : line.sliced(line.indexOf('=') + 1);
        EXPECT_EQ(base, catalogue.BaseNameFor(catalogue.TitleAt(i))) << "line " << i;
    }
}

TEST(Check, StatusesAreWhatTheViewerMeets) {
    Course course;
    course.Write("Descript.map", kLab1);
    course.Write("lab1.thr", "{\\rtf1 ok}");
    course.Write("lab1.tsk", " {\\rtf1 not RTF: it does not start with the brace}");
    const Checked r = Check(course);
    const CatalogueLine& line = r.report.lines.at(0);
    const auto status = [&](int k) {
        const DocumentRef& ref = line.documents[size_t(k)];
        return ref.file < 0 ? DocumentStatus::Missing : r.report.files[size_t(ref.file)].status;
    };
    EXPECT_EQ(status(0), DocumentStatus::Rtf);
    EXPECT_EQ(status(1), DocumentStatus::PlainText);
    EXPECT_EQ(status(2), DocumentStatus::Missing);

    // A FIFO exists, so its button is enabled, but it is no file the viewer reads.
    ASSERT_EQ(::mkfifo(QFile::encodeName(course.Folder() + "lab1.qst").constData(), 0644), 0);
    const Checked fifo = Check(course);
    const DocumentRef& ref = fifo.report.lines.at(0).documents[2];
    ASSERT_GE(ref.file, 0);
    EXPECT_EQ(fifo.report.files[size_t(ref.file)].status, DocumentStatus::NotReadable);

    // Locked by another process: the viewer refuses it with "Cannot open file".
    const int fd = ::open(QFile::encodeName(course.Folder() + "lab1.thr").constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const Checked locked = Check(course);
    ::close(fd);
    const DocumentFile& file =
        locked.report.files.at(size_t(locked.report.lines[0].documents[0].file));
    EXPECT_EQ(file.status, DocumentStatus::Locked);
    EXPECT_EQ(file.failure, QStringLiteral("Cannot open file %1lab1.thr.").arg(course.Folder()));
}

TEST(Check, AnUnreadableCatalogueIsNoCheck) {
    Course course;
    const Checked missing = Check(course);
    EXPECT_EQ(missing.outcome, CourseCheck::Outcome::CatalogueUnreadable);
    EXPECT_EQ(missing.failure,
              QStringLiteral("Cannot open file %1Descript.map.").arg(course.Folder()));
    {
        QFile map(course.Folder() + "Descript.map");
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        ASSERT_TRUE(map.resize(CheckBounds::kCatalogueBytes + 1)); // sparse
    }
    const Checked large = Check(course);
    EXPECT_EQ(large.outcome, CourseCheck::Outcome::CatalogueUnreadable);
    EXPECT_TRUE(large.failure.contains(QLatin1String("too large for the viewer")))
        << large.failure.toStdString();
    CourseCheck noFolder(course.Folder() + "nowhere/");
    EXPECT_EQ(noFolder.Run(), CourseCheck::Outcome::FolderUnreadable);
}

TEST(CheckProgress, ALineOnATerminalRewrittenAndErased) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::FILE* terminal = std::fopen(::ptsname(master), "w");
    ASSERT_NE(terminal, nullptr);
    {
        // An interval no run can exhaust: the second update always comes too soon.
        ProgressLine progress(terminal, std::chrono::hours(1));
        progress.Update(4096, 1000000);
        progress.Update(8192, 1000000);
    }
    std::fclose(terminal);
    // The terminal hands on what was written in its own time: read until as much as the
    // line and its erasure are in (a second line would show in them), or nothing comes.
    const QByteArray expected("\rlabdesk-check: line 4096 of 1000000\r\033[K");
    QByteArray written;
    pollfd ready{master, POLLIN, 0};
    while (written.size() < expected.size() && ::poll(&ready, 1, 5000) == 1) {
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        written.append(buffer, int(n));
    }
    ::close(master);
    EXPECT_EQ(written, expected);

    std::FILE* file = std::tmpfile();
    {
        ProgressLine progress(file);
        progress.Update(4096, 1000000);
    }
    EXPECT_EQ(std::ftell(file), 0L) << "nothing but on a terminal";
    std::fclose(file);
}

struct ProgramRun {
    int exitCode = -1;
    QByteArray out, err;
};

ProgramRun RunCheck(const QStringList& args,
                    const QString& program = QStringLiteral(LABDESK_CHECK_EXE)) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The folder's names, sizes and times, to show the check changes nothing.
QStringList Snapshot(const QString& folder) {
    QStringList s;
    for (const QFileInfo& i : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        s << QStringLiteral("%1 %2 %3")
                 .arg(i.fileName())
                 .arg(i.size())
                 .arg(i.lastModified().toMSecsSinceEpoch());
    return s;
}

TEST(CheckProgram, JsonForScripts) {
    Course course;
    // "Лаб" in Windows-1251 twice, the second in capitals.
    course.Write("Descript.map", "\xCB\xE0\xE1=lab1\r\n\xCB\xC0\xC1=Lab2\r\n");
    course.Lab("lab1");
    course.Write("lab2.thr", "spare");
    const QStringList before = Snapshot(course.Folder());
    const ProgramRun r = RunCheck({"--json", course.Folder()});
    EXPECT_EQ(r.exitCode, 1) << r.err.constData();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData(); // no progress line off a terminal
    EXPECT_EQ(Snapshot(course.Folder()), before);

    QJsonParseError error{};
    const QJsonObject json = QJsonDocument::fromJson(r.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
    EXPECT_EQ(json["folder"].toString(), course.Folder());
    EXPECT_EQ(json["catalogue"]["lines"].toInt(), 2);
    const QJsonArray lines = json["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject second = lines[1].toObject();
    EXPECT_EQ(second["index"].toInt(), 1);
    EXPECT_EQ(second["title"].toString(), QStringLiteral("ЛАБ")); // UTF-8 from Windows-1251
    EXPECT_EQ(second["baseName"].toString(), QStringLiteral("Lab2"));
    EXPECT_EQ(second["leadsTo"].toInt(), 0);
    const QJsonObject documents = second["documents"].toObject();
    EXPECT_EQ(documents.keys(), (QStringList{".qst", ".thr", ".tsk"}));
    EXPECT_EQ(documents[".thr"]["status"].toString(), QStringLiteral("rtf"));
    EXPECT_EQ(documents[".thr"]["path"].toString(), QStringLiteral("lab1.thr"));
    EXPECT_FALSE(documents[".thr"]["caseMatch"].toBool(true));
    EXPECT_TRUE(json["picture"]["shown"].toBool());
    EXPECT_TRUE(json["picture"]["message"].isNull());

    QStringList kinds;
    for (const QJsonValue& f : json["findings"].toArray()) {
        kinds << f["kind"].toString();
        EXPECT_FALSE(f["message"].toString().isEmpty());
    }
    EXPECT_EQ(kinds, (QStringList{"shadowed-title", "unreached-document"}));
    EXPECT_EQ(json["findings"][0]["line"].toInt(), 1);
    EXPECT_EQ(json["findings"][1]["path"].toString(), QStringLiteral("lab2.thr"));
}

TEST(CheckProgram, JsonKeepsEveryCharacterOfATitle) {
    Course course;
    course.Write("Descript.map", "Say \"hi\"\\\t\x01\x7F\xE0=lab1");
    course.Lab("lab1");
    const ProgramRun r = RunCheck({"--json", course.Folder()});
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
    EXPECT_EQ(json["lines"][0]["title"].toString(), QStringLiteral("Say \"hi\"\\\t\x01\x7F\u0430"));
}

TEST(CheckProgram, ExitStatusAndTable) {
    Course course;
    course.Write("Descript.map", kLab1);
    course.Lab("lab1");
    const ProgramRun clean = RunCheck({course.Folder()});
    EXPECT_EQ(clean.exitCode, 0) << clean.out.constData() << clean.err.constData();
    EXPECT_TRUE(clean.out.contains("0  RTF    RTF    RTF    Lab one=lab1\n"))
        << clean.out.constData();
    EXPECT_TRUE(clean.out.contains("No findings.")) << clean.out.constData();

    QFile::remove(course.Folder() + "Descript.map");
    const ProgramRun unreadable = RunCheck({course.Folder()});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_TRUE(unreadable.out.isEmpty());
    EXPECT_TRUE(unreadable.err.contains("Cannot open file " + QFile::encodeName(course.Folder()) +
                                        "Descript.map."))
        << unreadable.err.constData();
    EXPECT_EQ(RunCheck({"--no-such-option"}).exitCode, 2);
}

TEST(CheckProgram, WithoutAFolderItChecksItsOwn) {
    Course course;
    course.Write("Descript.map", kLab1);
    course.Lab("lab1");
    course.Copy(QStringLiteral(LABDESK_CHECK_EXE), "labdesk-check");
    QFile(course.Folder() + "labdesk-check")
        .setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const ProgramRun r = RunCheck({"--json"}, course.Folder() + "labdesk-check");
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(r.out)["folder"].toString(), course.Folder());
}

} // namespace
