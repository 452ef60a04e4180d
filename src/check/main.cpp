// labdesk-check [--json] [FOLDER]: a course author's check of a course folder.
#include "check/CourseCheck.h"
#include "check/ProgressLine.h"
#include "check/ReportWriter.h"
#include "course/ProgramFolder.h"
#include "course/QtPluginSearch.h"

#include <QCoreApplication>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kNothingFound = 0;
constexpr int kFound = 1;
constexpr int kUnreadable = 2;

const char kUsage[] =
    "Usage: labdesk-check [--json] [FOLDER]\n"
    "Checks a labdesk course folder the way the program reads it: the catalogue\n"
    "\"Descript.map\", each lab's documents and the About box picture \"Resource.dat\".\n"
    "FOLDER defaults to the folder of labdesk-check itself (where labdesk stands).\n"
    "\n"
    "  --json   print the report as one JSON document\n"
    "  --help   print this text\n"
    "\n"
    "Exit status: 0 nothing found, 1 something found, 2 the folder or its catalogue\n"
    "cannot be read.\n";

} // namespace

int main(int argc, char** argv) {
    ReportFormat format = ReportFormat::Text;
    FilePath folder;
    bool folderGiven = false;
    bool options = true; // until "--"
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && std::strcmp(arg, "--json") == 0) {
            format = ReportFormat::Json;
        } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(kUsage, stdout);
            return kNothingFound;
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
        folder = FolderOfPath(ExecutablePath());
    } else if (!folder.Native().startsWith('/')) {
        // Kept as bytes: the folder's name need not be valid text.
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            folder = FilePath::FromNative(QByteArray(cwd) + '/' + folder.Native());
    }
    if (!folder.Native().endsWith('/'))
        folder = folder.Appended("/");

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
    WriteReport(check.Report(), format, stdout);
    return check.Report().findings.empty() ? kNothingFound : kFound;
}
