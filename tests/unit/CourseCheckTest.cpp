// labdesk-check on course folders made here, each showing what a student would meet.
#include "check/CourseCheck.h"
#include "base/CodePage.h"
#include "check/CheckBounds.h"
#include "check/DocumentCheck.h"
#include "check/FolderIndex.h"
#include "check/ProgressLine.h"
#include "course/ProgramFolder.h"
#include "metafile/MetafileRenderer.h"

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
#include <tuple>
#include <unistd.h>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A course folder: a catalogue, documents, and the sample course's picture.
class Course {
public:
    Course() {
        // Others may enter and list it, as a course folder handed out must be.
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        Copy(QStringLiteral(LABDESK_COURSE_SOURCE "/Resource.dat"), "Resource.dat");
        // The program itself, as far as the check looks at it: an executable ELF file.
        Write("labdesk", "\x7F"
                         "ELF");
        QFile(Folder() + "labdesk")
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                            QFile::ReadOther | QFile::ExeOther);
    }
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
    QString path; // of the first finding
    int line = 0; // of the first finding, from 1; 0 for the whole file
    int column = 0;
    Severity severity = Severity::Warning;
    const char* says = ""; // part of the first finding's message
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
    EXPECT_EQ(first.path, c.path) << Describe(r.report);
    EXPECT_EQ(first.line, c.line) << Describe(r.report);
    EXPECT_EQ(first.column, c.column) << Describe(r.report);
    EXPECT_EQ(first.severity, c.severity) << Describe(r.report);
    EXPECT_TRUE(first.message.contains(QString::fromUtf8(c.says))) << Describe(r.report);
}

const QByteArray kLab1 = "Lab one=lab1\r\n";
// A literal's bytes, NULs included.
template <size_t N> QByteArray Bytes(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}
const QString kMap = QStringLiteral("Descript.map");

// A PNG of one bit a pixel, whose header names a size the decoder judges before decoding.
QByteArray MonoPng(int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return png.data();
}

// A WMF of more records than the metafile player plays (each sets the background mode).
QByteArray EndlessWmf() {
    const int records = MetafileLimits{}.maxRecords + 1;
    QByteArray wmf = Bytes("\x01\0\x09\0\0\x03\0\0\0\0\0\0\x04\0\0\0\0\0");
    for (int i = 0; i < records; ++i)
        wmf += Bytes("\x04\0\0\0\x02\x01\x01\0");
    return wmf + Bytes("\x03\0\0\0\0\0");
}

void WriteDocument(const Course& c, const char* name, const QByteArray& bytes) {
    c.Write("Descript.map", kLab1);
    c.Write(QLatin1String(name), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Courses, CheckFinds,
    ::testing::Values(
        FindingCase{"a title that shadows a later one",
                    [](const Course& c) { c.Write("Descript.map", kLab1 + "LAB ONE=lab2\r\n"); },
                    {"shadowed-title"},
                    kMap,
                    2},
        FindingCase{"Cyrillic titles that differ in case only",
                    [](const Course& c) {
                        // "Лаб" and "ЛАБ" in Windows-1251
                        c.Write("Descript.map", "\xCB\xE0\xE1=lab1\r\n\xCB\xC0\xC1=lab1\r\n");
                    },
                    {"shadowed-title"},
                    kMap,
                    2},
        FindingCase{"a line repeated exactly",
                    [](const Course& c) { c.Write("Descript.map", kLab1 + kLab1); },
                    {"duplicate-line"},
                    kMap,
                    2},
        FindingCase{
            "lines without = and empty titles",
            [](const Course& c) { c.Write("Descript.map", kLab1 + "\r\nno equals\r\n=lab1"); },
            {"empty-entry", "empty-entry", "empty-entry"},
            kMap,
            2},
        FindingCase{"a byte-order mark",
                    [](const Course& c) {
                        c.Write("Descript.map", "\xEF\xBB\xBF"
                                                "Lab=lab1");
                    },
                    {"byte-order-mark"},
                    kMap,
                    1},
        FindingCase{"a catalogue saved as UTF-8: one finding for all its lines",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1 + "Лаб=lab1\r\nВопросы=lab1\r\n");
                    },
                    {"utf8-text"},
                    kMap,
                    2,
                    0,
                    Severity::Warning,
                    "2 lines look (this is the first) like UTF-8"},
        FindingCase{"a catalogue saved as UTF-16 with a byte-order mark",
                    [](const Course& c) {
                        c.Write("Descript.map", Bytes("\xFF\xFEL\0a\0b\0=\0l\0a\0b\0001\0"));
                    },
                    // Read as Windows-1251 it is one line, "\xFF\xFEL": the lab is unreached.
                    {"utf16-text", "empty-entry", "unreached-document", "unreached-document",
                     "unreached-document"},
                    kMap,
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a catalogue saved as UTF-16 without a byte-order mark",
                    [](const Course& c) {
                        c.Write("Descript.map", Bytes("L\0a\0b\0=\0l\0a\0b\0001\0"));
                    },
                    {"utf16-text", "empty-entry", "unreached-document", "unreached-document",
                     "unreached-document"},
                    kMap,
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a NUL byte that drops the lines after it",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1 + Bytes("Two\0=lab2\r\nThree=lab3"));
                    },
                    {"nul-byte", "empty-entry"}, // line 2 is cut to "Two", without "="
                    kMap,
                    2,
                    0,
                    Severity::Error,
                    "the 1 line after it (18 bytes)"},
        FindingCase{"a title that leads to no document",
                    [](const Course& c) { c.Write("Descript.map", kLab1 + "Two=lab2"); },
                    {"no-documents"},
                    kMap,
                    2,
                    0,
                    Severity::Error},
        FindingCase{"a base name that leaves the folder",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1 + "Out=..\\outside\\secret\r\n");
                    },
                    {"leaves-folder"},
                    kMap,
                    2,
                    0,
                    Severity::Error},
        FindingCase{"a dangling link in place of a document",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QFile::remove(c.Folder() + "lab1.qst");
                        QFile::link(c.Folder() + "gone.qst", c.Folder() + "lab1.qst");
                    },
                    {"broken-link"},
                    kMap,
                    1,
                    0,
                    Severity::Error,
                    "\"lab1.qst\" is a symbolic link that leads nowhere"},
        FindingCase{"a link that loops",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QFile::remove(c.Folder() + "lab1.tsk");
                        QFile::link(c.Folder() + "lab1.tsk", c.Folder() + "lab1.tsk");
                    },
                    {"broken-link"},
                    kMap,
                    1,
                    0,
                    Severity::Error},
        FindingCase{"documents found only by the case-insensitive match",
                    [](const Course& c) {
                        c.Write("Descript.map", "Lab=Labs\\One\r\n");
                        c.Lab("labs/one");
                        QFile::remove(c.Folder() + "lab1.thr");
                        QFile::remove(c.Folder() + "lab1.tsk");
                        QFile::remove(c.Folder() + "lab1.qst");
                    },
                    {"case-match", "case-match", "case-match"},
                    kMap,
                    1,
                    0,
                    Severity::Note},
        FindingCase{"a catalogue in other letter case",
                    [](const Course& c) {
                        QFile::remove(c.Folder() + "Descript.map");
                        c.Write("DESCRIPT.MAP", kLab1);
                    },
                    {"case-match"},
                    "DESCRIPT.MAP",
                    0,
                    0,
                    Severity::Note},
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
                    kMap,
                    1,
                    0,
                    Severity::Note,
                    "is named in Windows-1251 bytes on disk"},
        FindingCase{"a document no line reaches",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("old/lab0.QST", "old");
                    },
                    {"unreached-document"},
                    "old/lab0.QST",
                    0,
                    0,
                    Severity::Note},
        FindingCase{"a folder others cannot enter",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QDir().mkdir(c.Folder() + "private");
                        ::chmod(QFile::encodeName(c.Folder() + "private").constData(), 0700);
                    },
                    {"not-readable-by-others"},
                    "private",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"no executable in the folder",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QFile::remove(c.Folder() + "labdesk");
                        c.Write("labdesk.sh", "#!/bin/sh\n"); // not executable, not the program
                    },
                    {"no-executable"},
                    ".",
                    0,
                    0,
                    Severity::Warning},
        FindingCase{"RTF with 8-bit text and no Windows-1251 code page",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.tsk", "{\\rtf1\\ansi \\'cb\\'e0\\'e1}");
                    },
                    {"rtf-code-page"},
                    "lab1.tsk"},
        FindingCase{"RTF in a code page the reader does not know: one finding, not two",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.tsk", "{\\rtf1\\ansi\\ansicpg9999 \\'cb}");
                    },
                    {"rtf-read-in-part"},
                    "lab1.tsk",
                    1,
                    25,
                    Severity::Warning,
                    "read as Windows-1252"},
        FindingCase{"RTF read in part, by line and column",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr", "{\\rtf1\r\na\r\nb\\'zz}");
                    },
                    {"rtf-read-in-part"},
                    "lab1.thr",
                    3,
                    2},
        FindingCase{"RTF with unbalanced groups",
                    [](const Course& c) { WriteDocument(c, "lab1.thr", "{\\rtf1 a{\\b b}"); },
                    {"rtf-read-in-part"},
                    "lab1.thr",
                    1,
                    15},
        FindingCase{"RTF nested deeper than the reader's bound",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr",
                                      "{\\rtf1 " + QByteArray(300, '{') + "x" +
                                          QByteArray(301, '}'));
                    },
                    {"rtf-read-in-part"},
                    "lab1.thr",
                    1,
                    262},
        FindingCase{"RTF with a picture that does not decode",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr", "{\\rtf1 a{\\pict\\pngblip 0102}}");
                    },
                    // and a note of what libpng said of it, in place of its line on the terminal
                    {"rtf-read-in-part", "rtf-read-in-part"},
                    "lab1.thr",
                    1,
                    10},
        FindingCase{"text after the closing brace",
                    [](const Course& c) {
                        // braces escaped and in binary data do not end the document
                        WriteDocument(c, "lab1.thr",
                                      "{\\rtf1 \\{a\\} {\\*\\x\\bin2 }}}}\r\n\r\n  More text\r\n");
                    },
                    {"text-after-end"},
                    "lab1.thr",
                    3,
                    3},
        FindingCase{"pictures past the document's bound on decoded pixels",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr",
                                      "{\\rtf1 a{\\pict\\pngblip " + MonoPng(8001, 8001).toHex() +
                                          "}}");
                    },
                    {"picture-not-shown"},
                    "lab1.thr"},
        FindingCase{"a picture past the largest side shown",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr",
                                      "{\\rtf1 a{\\pict\\pngblip " + MonoPng(9000, 2).toHex() +
                                          "}}");
                    },
                    {"picture-not-shown"},
                    "lab1.thr"},
        FindingCase{"a metafile the player stops part-way",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr",
                                      "{\\rtf1 a\r\n{\\pict\\wmetafile8\\picw2000\\pich1000 " +
                                          EndlessWmf().toHex() + "}}");
                    },
                    {"picture-not-shown"},
                    "lab1.thr",
                    2,
                    2},
        FindingCase{"plain text saved as UTF-8",
                    [](const Course& c) { WriteDocument(c, "lab1.qst", "Вопросы\r\n"); },
                    {"utf8-text"},
                    "lab1.qst"},
        FindingCase{"plain text in UTF-16 with a byte-order mark, which the viewer reads",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.qst", Bytes("\xFF\xFE?\x04\x0D\0\x0A\0"));
                    },
                    {"utf16-text"},
                    "lab1.qst",
                    0,
                    0,
                    Severity::Note},
        FindingCase{"RTF saved as UTF-16, which the viewer shows as text",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr", Bytes("\xFF\xFE{\0\\\0r\0t\0f\0001\0}\0"));
                    },
                    {"utf16-text"},
                    "lab1.thr",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"plain text in UTF-16 without a byte-order mark",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.qst", Bytes("Q\0u\0e\0s\0t\0"));
                    },
                    {"utf16-text"},
                    "lab1.qst",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a Word document renamed",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.thr",
                                      Bytes("PK\x03\x04\x14\0\x06\0") +
                                          "[Content_Types].xml word/document.xml");
                    },
                    {"other-format"},
                    "lab1.thr",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a Word 97-2003 document renamed",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.tsk",
                                      Bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"));
                    },
                    {"other-format"},
                    "lab1.tsk",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a PDF renamed",
                    [](const Course& c) { WriteDocument(c, "lab1.qst", "%PDF-1.4\n%\xE2\xE3"); },
                    {"other-format"},
                    "lab1.qst",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a JPEG renamed",
                    [](const Course& c) {
                        WriteDocument(c, "lab1.qst", Bytes("\xFF\xD8\xFF\xE0\0\x10JFIF"));
                    },
                    {"other-format"},
                    "lab1.qst",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a folder in place of a document",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QFile::remove(c.Folder() + "lab1.tsk");
                        QDir().mkdir(c.Folder() + "lab1.tsk");
                    },
                    {"document-unopenable"},
                    "lab1.tsk",
                    0,
                    0,
                    Severity::Error},
        FindingCase{
            "a document others may not read",
            [](const Course& c) {
                c.Write("Descript.map", kLab1);
                QFile(c.Folder() + "lab1.thr").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            },
            {"not-readable-by-others"},
            "lab1.thr",
            0,
            0,
            Severity::Error},
        FindingCase{"a document past the viewer's bound",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        QFile f(c.Folder() + "lab1.thr");
                        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                        ASSERT_TRUE(f.resize(CheckBounds::kDocumentBytes + 1)); // sparse
                    },
                    {"too-large"},
                    "lab1.thr",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"a picture that is no JPEG",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("Resource.dat", "BM bitmap");
                    },
                    {"picture"},
                    "Resource.dat",
                    0,
                    0,
                    Severity::Error},
        FindingCase{"an empty picture file",
                    [](const Course& c) {
                        c.Write("Descript.map", kLab1);
                        c.Write("Resource.dat", "");
                    },
                    {"picture"},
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
    // Plain UTF-8 with its mark is read as UTF-8; the end of a file as editors leave it.
    course.Write("sub/lab2.qst", "\xEF\xBB\xBFВопросы\r\n");
    course.Write("sub/lab2.tsk", Bytes("{\\rtf1 ok}\r\n\0\x1A"));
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
    // "Лаб" in Windows-1251 twice, the second in capitals; the catalogue as an 8.3 copy names it.
    course.Write("DESCRIPT.MAP", "\xCB\xE0\xE1=lab1\r\n\xCB\xC0\xC1=Lab2\r\n");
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
    EXPECT_EQ(json["schema"].toInt(), 2);
    EXPECT_EQ(json["folder"].toString(), course.Folder());
    EXPECT_EQ(json["catalogue"]["path"].toString(), QStringLiteral("DESCRIPT.MAP"));
    EXPECT_EQ(json["catalogue"]["lines"].toInt(), 2);
    const QJsonArray lines = json["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject second = lines[1].toObject();
    EXPECT_EQ(second["line"].toInt(), 2);
    EXPECT_EQ(second["title"].toString(), QStringLiteral("ЛАБ")); // UTF-8 from Windows-1251
    EXPECT_EQ(second["baseName"].toString(), QStringLiteral("Lab2"));
    EXPECT_EQ(second["leadsTo"].toInt(), 1);
    const QJsonObject documents = second["documents"].toObject();
    EXPECT_EQ(documents.keys(), (QStringList{".qst", ".thr", ".tsk"}));
    EXPECT_EQ(documents[".thr"]["status"].toString(), QStringLiteral("rtf"));
    EXPECT_EQ(documents[".thr"]["path"].toString(), QStringLiteral("lab1.thr"));
    EXPECT_FALSE(documents[".thr"]["caseMatch"].toBool(true));
    EXPECT_EQ(json["documents"][0]["path"].toString(), QStringLiteral("lab1.thr"));
    EXPECT_GE(json["documents"][0]["loadMs"].toInt(-1), 0);
    EXPECT_TRUE(json["picture"]["shown"].toBool());
    EXPECT_EQ(json["picture"]["path"].toString(), QStringLiteral("Resource.dat"));
    EXPECT_TRUE(json["picture"]["message"].isNull());

    QStringList rules;
    for (const QJsonValue& f : json["findings"].toArray()) {
        rules << f["rule"].toString() + QLatin1Char(' ') + f["severity"].toString();
        EXPECT_FALSE(f["message"].toString().isEmpty());
        EXPECT_FALSE(f["hint"].toString().isEmpty());
    }
    EXPECT_EQ(rules, (QStringList{"case-match note", "shadowed-title warning",
                                  "unreached-document note"}));
    EXPECT_EQ(json["findings"][1]["path"].toString(), QStringLiteral("DESCRIPT.MAP"));
    EXPECT_EQ(json["findings"][1]["line"].toInt(), 2);
    EXPECT_EQ(json["findings"][2]["path"].toString(), QStringLiteral("lab2.thr"));
    EXPECT_EQ(json["summary"]["warnings"].toInt(), 1);
    EXPECT_EQ(json["summary"]["notes"].toInt(), 2);

    // --quiet leaves out what is not a finding.
    const QJsonObject quiet =
        QJsonDocument::fromJson(RunCheck({"--json", "--quiet", course.Folder()}).out).object();
    EXPECT_FALSE(quiet.contains("lines"));
    EXPECT_EQ(quiet["findings"], json["findings"]);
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
    EXPECT_TRUE(clean.out.contains("\n1  RTF    RTF    RTF    Lab one=lab1\n"))
        << clean.out.constData();
    EXPECT_TRUE(clean.out.contains("No findings.")) << clean.out.constData();

    // Notes alone are no failure.
    course.Write("spare.qst", "spare");
    const ProgramRun notes = RunCheck({course.Folder()});
    EXPECT_EQ(notes.exitCode, 0) << notes.out.constData();
    EXPECT_TRUE(notes.out.contains("spare.qst: note: no catalogue line reaches this document "
                                   "[unreached-document]\n  hint: "))
        << notes.out.constData();
    EXPECT_TRUE(notes.out.endsWith("\n0 errors, 0 warnings, 1 note\n")) << notes.out.constData();

    QFile::remove(course.Folder() + "Descript.map");
    const ProgramRun unreadable = RunCheck({course.Folder()});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_TRUE(unreadable.out.isEmpty());
    EXPECT_TRUE(unreadable.err.contains("Cannot open file " + QFile::encodeName(course.Folder()) +
                                        "Descript.map."))
        << unreadable.err.constData();
    EXPECT_EQ(RunCheck({"--no-such-option"}).exitCode, 2);
}

TEST(CheckProgram, QuietPrintsTheFindingsAlone) {
    Course course;
    course.Write("Descript.map", kLab1 + "LAB ONE=lab2\r\n");
    course.Lab("lab1");
    const ProgramRun r = RunCheck({"--quiet", course.Folder()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QByteArray("Descript.map:2: warning: title \"LAB ONE\" matches line 1 "
                                "without regard to case, so its own base name \"lab2\" is "
                                "never used [shadowed-title]\n"
                                "  hint: give the line a title of its own\n"));
}

TEST(CheckProgram, AReportThatCannotBeWrittenFails) {
    Course course;
    course.Write("Descript.map", kLab1);
    course.Lab("lab1");
    for (const QStringList& args : {QStringList{}, QStringList{"--json"}}) {
        QProcess p;
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(QStringLiteral(LABDESK_CHECK_EXE), args + QStringList{course.Folder()});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 3) << args.join(' ').toStdString();
        EXPECT_TRUE(p.readAllStandardError().contains("cannot write the report"));
    }
    const ProgramRun version = RunCheck({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("labdesk-check ")) << version.out.constData();
}

TEST(CheckProgram, WithoutAFolderItChecksTheCurrentCourseElseItsOwn) {
    Course own;
    own.Write("Descript.map", kLab1);
    own.Lab("lab1");
    own.Copy(QStringLiteral(LABDESK_CHECK_EXE), "labdesk-check");
    QFile(own.Folder() + "labdesk-check")
        .setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    Course current;
    current.Write("descript.MAP", kLab1);
    current.Lab("lab1");
    QTemporaryDir elsewhere;
    for (const auto& [cwd, checked] : {std::pair{current.Folder(), current.Folder()},
                                       std::pair{elsewhere.path(), own.Folder()}}) {
        QProcess p;
        p.setWorkingDirectory(cwd);
        p.start(own.Folder() + "labdesk-check", {"--json"});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(QJsonDocument::fromJson(p.readAllStandardOutput())["folder"].toString(), checked)
            << "run in " << cwd.toStdString();
    }
}

TEST(Check, SlowDocumentsAgainstTheBound) {
    Course course;
    course.Write("Descript.map", kLab1);
    course.Lab("lab1");
    for (const auto& [noteMs, warningMs, severity] :
         {std::tuple{0, 1000000, Severity::Note}, std::tuple{0, 0, Severity::Warning}}) {
        CourseCheck check(course.Folder());
        check.SetSlowDocumentBounds(noteMs, warningMs);
        ASSERT_EQ(check.Run(), CourseCheck::Outcome::Checked);
        int slow = 0;
        for (const Finding& f : check.Report().findings) {
            if (f.kind != FindingKind::SlowDocument)
                continue;
            ++slow;
            EXPECT_EQ(f.severity, severity);
        }
        EXPECT_EQ(slow, 3);
    }
}

// The check's folder index must find what the program's own lookup finds, for every shape
// of name, since it stands in for that lookup on every document of the catalogue.
TEST(Check, TheFolderIndexFindsWhatTheProgramFinds) {
    Course course;
    course.Write("Labs/Lab1.THR", "x");
    course.Write("labs/lab1.thr", "x"); // two folders that differ in case alone
    course.Write("LABS/b.tsk", "x");
    course.Write("Sub/deeper/X.qst", "x");
    course.Write("plain.thr", "x");
    course.WriteNative("\xEB\xE0\xE1.thr", "x"); // "лаб" in Windows-1251 bytes
    QFile::link(course.Folder() + "Sub", course.Folder() + "linked");
    // In Windows-1251, as the catalogue names them: "лаб.thr", "ЛАБ.THR", "ЛАБ.qst".
    const std::vector<QByteArray> names = {
        "labs/lab1.thr",     "LABS/LAB1.THR",    "Labs/lab1.thr",
        "lAbS/b.TSK",        "sub/DEEPER/x.qst", "linked/deeper/x.QST",
        "plain.thr",         "PLAIN.THR",        "plain.thr/x",
        "missing.thr",       "labs/missing.thr", "./plain.thr",
        "labs/../PLAIN.thr", "labs//lab1.thr",   "",
        "\xEB\xE0\xE1.thr",  "\xCB\xC0\xC1.THR", "\xCB\xC0\xC1.qst",
        "Sub/deeper",        "Sub/deeper/"};
    SetProgramFolder(course.Folder());
    FolderIndex index(course.Folder());
    for (const QByteArray& cp1251 : names) {
        const QString name = DecodeCp1251(cp1251);
        const FolderIndex::Found found = index.Find(name);
        EXPECT_EQ(found.path.Native(), FindContentPath(name).Native()) << cp1251.constData();
        struct stat st {};
        EXPECT_EQ(found.exists, ::lstat(found.path.Native().constData(), &st) == 0)
            << cp1251.constData();
        // The quick test may let a missing name through, never hold back one that exists.
        if (found.exists) {
            EXPECT_TRUE(index.MayExist(cp1251)) << cp1251.constData();
        }
    }
    EXPECT_FALSE(index.MayExist("missing.thr"));
    EXPECT_FALSE(index.MayExist("sub/DEEPER/missing.qst"));
    EXPECT_FALSE(index.MayExist("\xCB\xC0\xC1.qst"));
}

} // namespace
