// labdesk-check [--json] [--quiet] [FOLDER]: a course author's check of a course folder.
#include "check/CourseCheck.h"
#include "check/ProgressLine.h"
#include "check/ReportWriter.h"
#include "course/ProgramFolder.h"
#include "course/QtPluginSearch.h"

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LABDESK_VERSION
#define LABDESK_VERSION "unknown"
#endif

namespace {

constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kUnreadable = 2;
constexpr int kNotWritten = 3;

const char kUsage[] =
    "Usage: labdesk-check [--json] [--quiet] [FOLDER]\n"
    "Checks a labdesk course folder the way the program reads it: the catalogue\n"
    "\"Descript.map\", each lab's documents and the About box picture \"Resource.dat\".\n"
    "FOLDER defaults to the current directory when it holds a catalogue, else to the\n"
    "folder of labdesk-check itself (where labdesk stands).\n"
    "\n"
    "  --json      print the report as one JSON document\n"
    "  --quiet     print the findings alone\n"
    "  --version   print the version\n"
    "  --help      print this text\n"
    "\n"
    "Exit status: 0 no errors or warnings (notes may be there), 1 errors or warnings,\n"
    "2 the folder or its catalogue cannot be read, 3 the report cannot be written.\n";

FilePath CurrentDirectory() {
    // Kept as bytes: the folder's name need not be valid text.
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? FilePath::FromNative(QByteArray(cwd) + '/') : FilePath();
}

// Whether a folder holds a catalogue, found as the program finds its own.
bool HoldsCatalogue(const FilePath& folder) {
    SetProgramFolder(folder);
    struct stat st {};
    const FilePath path = FindContentPath(QStringLiteral("Descript.map"));
    return ::stat(path.Native().constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

int main(int argc, char** argv) {
    ReportFormat format = ReportFormat::Text;
    ReportScope scope = ReportScope::Everything;
    FilePath folder;
    bool folderGiven = false;
    bool options = true; // until "--"
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && std::strcmp(arg, "--json") == 0) {
            format = ReportFormat::Json;
        } else if (options && (std::strcmp(arg, "--quiet") == 0 || std::strcmp(arg, "-q") == 0)) {
            scope = ReportScope::FindingsOnly;
        } else if (options && std::strcmp(arg, "--version") == 0) {
            std::fputs("labdesk-check " LABDESK_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? kClean : kNotWritten;
        } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? kClean : kNotWritten;
        } else if (options && arg[0] == '-') {
            std::fprintf(stderr, "labdesk-check: unknown option %s\n%s", arg, kUsage);
            return kUnreadable;
        } else if (folderGiven) {
            std::fprintf(stderr, "labdesk-check: one folder only\n%s", kUsage);
            return kUnreadable;
        } else {
            folder = FilePath::FromNative(QByteArray(arg));
            folderGiven = true;
        }
    }

    // The viewer's text documents and pictures are built without any display: the check
    // runs the same on a machine without one. Qt sees none of our arguments.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    KeepQtOutOfProgramFolder();
    QCoreApplication app(qtArgc, qtArgv);

    if (!folderGiven) {
        // A course author works in the course folder; an installed checker beside its
        // sample course would otherwise check that sample every time.
        const FilePath cwd = CurrentDirectory();
        folder = !cwd.IsEmpty() && HoldsCatalogue(cwd) ? cwd : FolderOfPath(ExecutablePath());
    } else if (!folder.Native().startsWith('/')) {
        const FilePath cwd = CurrentDirectory();
        if (!cwd.IsEmpty())
            folder = cwd.Appended(folder.Native());
    }
    // "labdesk-check ." names the folder as the current directory, not as "/path/./".
    QByteArray native = folder.Native();
    while (native.endsWith("/.") || native.endsWith("/./"))
        native.chop(native.endsWith('/') ? 2 : 1);
    if (!native.endsWith('/'))
        native += '/';
    folder = FilePath::FromNative(native);

    CourseCheck check(folder);
    CourseCheck::Outcome outcome;
    {
        ProgressLine progress(stderr);
        outcome = check.Run([&](qint64 done, qint64 total) { progress.Update(done, total); });
    }
    if (outcome != CourseCheck::Outcome::Checked) {
        std::fprintf(stderr, "labdesk-check: %s\n", check.Failure().toUtf8().constData());
        return kUnreadable;
    }
    if (!WriteReport(check.Report(), format, scope, stdout)) {
        std::fprintf(stderr, "labdesk-check: cannot write the report: %s\n", std::strerror(errno));
        return kNotWritten;
    }
    const CourseReport& report = check.Report();
    return report.Count(Severity::Error) + report.Count(Severity::Warning) > 0 ? kFound : kClean;
}
