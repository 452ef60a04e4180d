#pragma once

// The end-to-end harness: a private X server with a window manager, a course folder
// per case, the real executable started in it, and the X tools that drive and inspect
// it. Every process is started in its own process group and stopped by its id when
// its owner goes away, a failed case included. Every wait is bounded; a wait that runs
// out takes a screenshot of that moment.

#include <QImage>
#include <QRect>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The bound on every single wait of a case.
inline constexpr std::chrono::milliseconds kWait = 10s;

// A child process in a process group of its own; the destructor ends the group.
class Process {
public:
    struct Options {
        std::vector<std::string> argv;
        std::map<std::string, std::string> env; // added to (or replacing) the current one
        std::vector<std::string> unsetEnv;
        std::string cwd = "/";
        std::string logFile; // stdout and stderr; /dev/null when empty
        int keepFd = -1;     // one more descriptor the child inherits
    };
    explicit Process(const Options& options);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit code once the process has ended within the timeout; 128 + n for a
    // signal n. Empty when it is still running.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // SIGTERM to the group, then SIGKILL after a grace period.
    void Stop();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct CommandResult {
    int exitCode = -1; // -1 when it timed out
    std::string out;
};
// Runs a short tool to its end (bounded by kWait), capturing its standard output.
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env = {});

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0; // the client window, absolute
    QRect Rect() const { return QRect(x, y, width, height); }
};
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Xvfb on a free display (chosen by the server itself through -displayfd) and openbox
// on it; both stopped by pid on destruction.
class XSession {
public:
    explicit XSession(int width = 1024, int height = 768);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& Display() const { return display_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // An X tool run against this display.
    CommandResult X(std::vector<std::string> argv) const;
    // A tool that must succeed; the case fails when it does not.
    std::string XChecked(std::vector<std::string> argv) const;

    // Windows whose name matches the (extended, case-insensitive) pattern: the visible
    // ones, or all of them (an iconic window is not visible).
    enum class Mapped { Visible, Any };
    std::vector<std::string> FindWindows(const std::string& namePattern,
                                         Mapped mapped = Mapped::Visible) const;
    std::string WindowName(const std::string& id) const;
    Geometry WindowGeometry(const std::string& id) const;
    std::optional<FrameExtents> WindowFrameExtents(const std::string& id) const;
    std::string Property(const std::string& id, const std::string& name) const;
    bool IsMaximised(const std::string& id) const;
    bool IsViewable(const std::string& id) const;
    std::string ActiveWindow() const;
    // The window that holds the X input focus, as a decimal id; "" for none or the
    // pointer root.
    std::string InputFocus() const;
    // Whether keys typed now reach the window: the input focus is on it, on a window
    // inside it, or on its frame. _NET_ACTIVE_WINDOW is not enough: the window manager
    // announces the activation before the X server has moved the focus.
    bool HasInputFocus(const std::string& id) const;
    // Waits (bounded) until HasInputFocus(id).
    bool WaitForInputFocus(const std::string& id, std::chrono::milliseconds timeout = kWait) const;

    QImage Screenshot(const std::string& path) const;
    // Waits until the window is viewable, looks painted and shows the picture of one of the
    // two polls before (a relayout in flight is not yet what the user sees; a blinking
    // caret alternates between two pictures). Screenshots go
    // through probePath, which is removed afterwards. The last screen taken lands in
    // *shot; false on timeout.
    bool WaitPainted(const std::string& id, const std::string& probePath, QImage* shot) const;

    // Input.
    void MoveMouse(int x, int y) const;
    void Click(int x, int y, int button = 1) const;
    void DoubleClick(int x, int y) const;
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 8) const;
    // Keys typed as they come, to whichever window has the focus. A case sends them
    // through ProgramCase::KeyTo, which first waits for the focus to be where they go.
    void Key(const std::string& keys) const;
    // Asks the window manager to activate the window; returns at once.
    void Activate(const std::string& id) const;

private:
    void installCyrillicKeys();
    // The parent of a window ("" at the root), from xwininfo.
    std::string Parent(const std::string& id) const;

    int width_, height_;
    std::string display_;
    std::string home_;
    std::optional<Process> xvfb_;
    std::optional<Process> wm_;
};

// A course folder in a temporary directory: a copy (or hard link) of the built
// executable beside the case's files. Removed on destruction unless Keep() was called.
class CourseFolder {
public:
    explicit CourseFolder(const std::string& executableName = "labdesk");
    ~CourseFolder();
    CourseFolder(const CourseFolder&) = delete;
    CourseFolder& operator=(const CourseFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string Executable() const { return path_ + "/" + executableName_; }
    void Write(const std::string& name, const std::string& bytes) const;
    void CopyFrom(const std::string& folder) const; // every regular file of folder
    void Keep() { keep_ = true; }

private:
    std::string path_;
    std::string executableName_;
    bool keep_ = false;
};

// The folder where the cases keep their screenshots and logs.
std::string ArtefactDir();
// The built executable.
std::string BuiltExecutable();

// A small valid JPEG made once per run (for "Resource.dat").
std::string SmallJpeg();

// A window's id as a number, whether xdotool (decimal) or xwininfo (hex) gave it.
unsigned long WindowNumber(const std::string& id);

// Polls until the predicate holds or the bound is reached.
template <class Predicate>
bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout = kWait) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (predicate())
            return true;
        if (Clock::now() >= end)
            return false;
        struct timespec ts {
            0, 40 * 1000 * 1000
        };
        nanosleep(&ts, nullptr);
    }
}

// The height of the main window's menu bar, measured down the window's right edge where
// the bar holds no caption: the bar's face, then its bottom line; the client area starts
// on the next row. g is the window's client geometry (below the window manager's frame).
int MenuBarHeight(const QImage& shot, const Geometry& g);

// Whether the rectangle of the screenshot shows a painted window: mostly a light face
// (the form's face or a white text area) with some dark ink on it. A window that is
// mapped but not painted yet shows what was below it, or black.
bool LooksPainted(const QImage& shot, const QRect& rect);

// Luminance helpers over a screenshot.
int Luma(QRgb c);
// The darkest luminance inside the rectangle.
int DarkestIn(const QImage& image, const QRect& rect);
// The bounding box of pixels darker than the threshold inside the rectangle (in image
// coordinates); empty when there are none.
QRect InkBox(const QImage& image, const QRect& rect, int threshold);

} // namespace e2e
