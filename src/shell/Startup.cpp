#include "shell/Startup.h"

#include "about/PicturePrefetch.h"
#include "course/ProgramFolder.h"
#include "course/QtPluginSearch.h"
#include "main_window/Main.h"
#include "shell/ProgramWindows.h"
#include "shell/ReportFailure.h"
#include "shell/TerminationSignals.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

ShowRequest ParseShowRequest(const QByteArray& value) {
    const QByteArray v = value.trimmed().toLower();
    if (v == "maximized" || v == "maximised" || v == "3")
        return ShowRequest::Maximized;
    if (v == "minimized" || v == "minimised" || v == "7")
        return ShowRequest::Minimized;
    return ShowRequest::Normal;
}

void StartReadingAhead() {
    InitProgramFolder();
    // What the windows will need from the disk is read on worker threads while Qt starts:
    // the About box's picture (its failures still come up in the About box's creation
    // handler) and the font configuration.
    PicturePrefetch::StartForAboutBox();
    try {
        StartReadingFontConfiguration();
    } catch (const std::system_error&) {
        // No thread to be had (memory is short): Qt reads it when it first needs it.
    }
}

int RunProgram(ShowRequest request) {
    InstallFontSubstitutions();
    Application::SetTitle(ApplicationTitleFromPath(ExecutablePath().Text()));
    Application::SetFailureReporter(ReportFailure);
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramWindows windows;
    // The main window shows only now, after all three exist.
    if (!Application::Terminated()) {
        MainForm->ShowAtStartUp(request);
        QApplication::exec();
    }
    return 0;
}

namespace {

bool constructingApplication = false;

// Qt's messages stay quiet while the platform starts; a platform that cannot start is
// reported in one line, and the program ends without a core dump.
void MessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        if (constructingApplication)
            std::fputs("labdesk: cannot start: no usable display (check DISPLAY or "
                       "WAYLAND_DISPLAY)\n",
                       stderr);
        else
            std::fprintf(stderr, "labdesk: %s\n", qPrintable(message));
        std::fflush(stderr);
        ::_exit(1);
    }
    if (!constructingApplication)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int ProgramMain(int argc, char** argv) {
    // Below this much address space Qt's and fontconfig's own start-up fails inside those
    // libraries (fontconfig faults on an allocation it does not check while it reads its
    // configuration; measured: 120 MB crashes, 140 MB starts). Say so as for a missing
    // display; past this point a shortage is a failure box or a refused file.
    constexpr rlim_t kStartAddressSpace = rlim_t(256) << 20;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            limit.rlim_cur < kStartAddressSpace) {
            std::fprintf(stderr,
                         "labdesk: cannot start: a memory limit of %llu MiB (ulimit -%c) is "
                         "below the %llu MiB it needs to start\n",
                         static_cast<unsigned long long>(limit.rlim_cur >> 20),
                         resource == RLIMIT_AS ? 'v' : 'd',
                         static_cast<unsigned long long>(kStartAddressSpace >> 20));
            return 1;
        }
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool x11 = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
    if (!platform || !*platform) {
        if (!x11 && !wayland) {
            std::fputs("labdesk: cannot start: no display (neither DISPLAY nor WAYLAND_DISPLAY "
                       "is set)\n",
                       stderr);
            return 1;
        }
        // A Wayland client cannot place its own windows; the viewer is moved by dragging
        // its title strip, so take XWayland whenever it is there.
        if (x11) {
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        } else {
            // Wayland alone: Qt's Wayland platform is a package of its own on Debian.
            const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                   QStringLiteral("/platforms/libqwayland-generic.so");
            if (!QFileInfo::exists(plugin)) {
                std::fputs("labdesk: cannot start: only a Wayland display is set (WAYLAND_DISPLAY) "
                           "and Qt's Wayland platform is not installed (package qt6-wayland)\n",
                           stderr);
                return 1;
            }
            ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        }
    }
    // Qt's own poll loop rather than glib's, the loop the program has run with since it was
    // chosen against a start-up failure box that stayed unmapped. That stall was the window
    // manager's, not the loop's: openbox leaves a map request unanswered when it comes while
    // openbox itself is still starting; the program had written its MapWindow. Started once
    // openbox is up, the glib loop shows no stall either (0 in 3,008 starts), so this choice
    // is kept only because the suite has always run with it.
    ::setenv("QT_NO_GLIB", "1", 1);
    const ShowRequest request = ParseShowRequest(qgetenv("LABDESK_SHOW"));

    // Before any other thread runs: it sets Qt's plug-in search and, for a moment, QT_PLUGIN_PATH.
    KeepQtOutOfProgramFolder();
    StartReadingAhead();

    qInstallMessageHandler(MessageHandler);
    // The windows' WM_CLASS is "labdesk" whatever the executable is called, so that the
    // menu entries' StartupWMClass finds them; on Wayland the menu entry's name does that.
    QCoreApplication::setApplicationName(QStringLiteral(LABDESK_WM_CLASS));
    QGuiApplication::setDesktopFileName(QStringLiteral(LABDESK_APP_ID));
    static char name[] = "labdesk";
    static char nameOption[] = "-name";
    static char wmClass[] = LABDESK_WM_CLASS;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nameOption, wmClass, nullptr};
    int qtArgc = 3;
    constructingApplication = true;
    QApplication app(qtArgc, qtArgv);
    constructingApplication = false;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/labdesk/labdesk-32.png")));
    TerminationSignals::Install();
    return RunProgram(request);
}
