#include "Harness.h"

#include <QBuffer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

void sleepFor(std::chrono::milliseconds ms) {
    struct timespec ts {
        time_t(ms.count() / 1000), long(ms.count() % 1000) * 1000000L
    };
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::vector<std::string> buildEnv(const std::map<std::string, std::string>& add,
                                  const std::vector<std::string>& unset) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        if (add.count(key) || std::find(unset.begin(), unset.end(), key) != unset.end())
            continue;
        env.push_back(entry);
    }
    for (const auto& [k, v] : add)
        env.push_back(k + "=" + v);
    return env;
}

// fork + exec into a new process group; the child's stdout goes to outFd when given.
pid_t spawn(const Process::Options& o, int outFd) {
    std::vector<std::string> env = buildEnv(o.env, o.unsetEnv);
    std::vector<char*> argv, envp;
    for (const auto& a : o.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int logFd = ::open(o.logFile.empty() ? "/dev/null" : o.logFile.c_str(),
                             O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setpgid(0, 0);
        // Should the test itself be killed (a ctest timeout), its servers go with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::chdir(o.cwd.c_str()) != 0)
            ::_exit(126);
        const int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        ::dup2(outFd >= 0 ? outFd : logFd, 1);
        ::dup2(logFd, 2);
        if (o.keepFd >= 0)
            ::fcntl(o.keepFd, F_SETFD, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    if (logFd >= 0)
        ::close(logFd);
    return pid;
}

int decodeStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        if (!trim(line).empty())
            out.push_back(trim(line));
    return out;
}

int field(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos)
        throw std::runtime_error("xwininfo gave no " + label);
    return std::atoi(text.c_str() + at + label.size());
}

} // namespace

// ---------------------------------------------------------------- Process

Process::Process(const Options& options) : pid_(spawn(options, -1)) {}

Process::~Process() {
    Stop();
}

bool Process::Running() {
    return !Wait(0ms).has_value();
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
    if (status_)
        return status_;
    const auto end = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = decodeStatus(status);
            return status_;
        }
        if (r < 0 && errno != EINTR) {
            status_ = -1;
            return status_;
        }
        if (Clock::now() >= end)
            return std::nullopt;
        sleepFor(20ms);
    }
}

void Process::Stop() {
    if (pid_ <= 0)
        return;
    if (!status_) {
        ::kill(-pid_, SIGTERM);
        if (!Wait(3s)) {
            ::kill(-pid_, SIGKILL);
            Wait(3s);
        }
    }
    pid_ = -1;
}

// ---------------------------------------------------------------- commands

CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    Process::Options o;
    o.argv = argv;
    o.env = env;
    o.unsetEnv = {"QT_QPA_PLATFORM"};
    const pid_t pid = spawn(o, fds[1]);
    ::close(fds[1]);
    CommandResult result;
    const auto end = Clock::now() + kWait;
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            timedOut = r == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.out.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = timedOut ? -1 : decodeStatus(status);
    return result;
}

// ---------------------------------------------------------------- XSession

XSession::XSession(int width, int height) : width_(width), height_(height) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    char homeTemplate[] = "/tmp/labdesk-e2e-home-XXXXXX";
    if (!::mkdtemp(homeTemplate))
        throw std::runtime_error("mkdtemp failed");
    home_ = homeTemplate;

    Process::Options xo;
    xo.argv = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    xo.keepFd = fds[1];
    xo.logFile = home_ + "/xvfb.log";
    xvfb_.emplace(xo);
    ::close(fds[1]);

    // The server writes its display number once it accepts connections.
    std::string number;
    const auto end = Clock::now() + kWait;
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char c[32];
            const ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0)
                break;
            number.append(c, size_t(n));
        }
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not report a display within the bound");
    display_ = ":" + trim(number);

    // openbox names itself on the root window (_NET_SUPPORTING_WM_CHECK) first thing in its
    // start-up, then reads its configuration and its key bindings, and only then enters its
    // event loop, running its start-up command right before. A window mapped in between
    // can stay unmanaged until some later event happens to reach openbox: its map request
    // was read off the connection during the start-up and openbox went to sleep with it
    // queued (seen with strace: the program's MapWindow was written; the window appeared
    // as soon as another client mapped one). So the session is ready once that command ran.
    const std::string ready = home_ + "/openbox-ready";
    Process::Options wo;
    wo.argv = {"openbox", "--sm-disable", "--startup", "touch " + ready};
    wo.env = {{"DISPLAY", display_},
              {"HOME", home_},
              {"XDG_CONFIG_HOME", home_ + "/config"},
              {"XDG_CACHE_HOME", home_ + "/cache"}};
    wo.logFile = home_ + "/openbox.log";
    wm_.emplace(wo);
    const bool started = WaitFor([&] {
        struct stat st {};
        return ::stat(ready.c_str(), &st) == 0;
    });
    if (!started)
        throw std::runtime_error("openbox did not start within the bound");
    // The first key that xdotool types comes from the server's XTEST keyboard, and the
    // switch from the core keyboard to it announces a new keyboard to every client.
    // openbox answers that by dropping and taking again all its key grabs; an Alt+F4
    // typed in between reaches the focused window instead of the window manager (seen
    // under load: the program got F4 and nothing closed it). Make that switch now, while
    // no program runs: the window manager handles it in order, before it manages any
    // window of the case, and later keys come from the same device.
    XChecked({"xdotool", "key", "shift"});
    installCyrillicKeys();
}

// Xvfb's keymap has no Cyrillic keysyms. xdotool would then remap a spare keycode for
// each key it sends and undo that right after, and a client that reads the keymap late
// sees the key as the spare one's old nothing (seen under load: Alt+В lost). Put the
// letters the program's access keys use on spare keycodes for good, as a Russian layout
// would, before the program starts.
void XSession::installCyrillicKeys() {
    static const char* const letters[] = {"Cyrillic_o Cyrillic_O", "Cyrillic_ve Cyrillic_VE"};
    std::vector<int> spare;
    for (const std::string& line : lines(XChecked({"xmodmap", "-pke"}))) {
        int code = 0;
        char rest = 0;
        if (std::sscanf(line.c_str(), "keycode %d =%c", &code, &rest) == 1 && code > 8)
            spare.push_back(code);
    }
    if (spare.size() < std::size(letters))
        throw std::runtime_error("no spare keycodes for the Cyrillic access keys");
    for (size_t i = 0; i < std::size(letters); ++i)
        XChecked({"xmodmap", "-e", "keycode " + std::to_string(spare[i]) + " = " + letters[i]});
}

XSession::~XSession() {
    wm_.reset();
    xvfb_.reset();
    RunCommand({"rm", "-rf", home_});
}

CommandResult XSession::X(std::vector<std::string> argv) const {
    return RunCommand(argv, {{"DISPLAY", display_}});
}

std::string XSession::XChecked(std::vector<std::string> argv) const {
    const CommandResult r = X(argv);
    if (r.exitCode != 0) {
        std::string cmd;
        for (const auto& a : argv)
            cmd += a + " ";
        throw std::runtime_error("command failed (" + std::to_string(r.exitCode) + "): " + cmd);
    }
    return r.out;
}

std::vector<std::string> XSession::FindWindows(const std::string& namePattern,
                                               Mapped mapped) const {
    if (mapped == Mapped::Any)
        return lines(X({"xdotool", "search", "--name", namePattern}).out);
    return lines(X({"xdotool", "search", "--onlyvisible", "--name", namePattern}).out);
}

std::string XSession::WindowName(const std::string& id) const {
    return trim(X({"xdotool", "getwindowname", id}).out);
}

Geometry XSession::WindowGeometry(const std::string& id) const {
    const std::string info = XChecked({"xwininfo", "-id", id});
    return {field(info, "Absolute upper-left X:"), field(info, "Absolute upper-left Y:"),
            field(info, "Width:"), field(info, "Height:")};
}

bool XSession::IsViewable(const std::string& id) const {
    return X({"xwininfo", "-id", id}).out.find("IsViewable") != std::string::npos;
}

std::optional<FrameExtents> XSession::WindowFrameExtents(const std::string& id) const {
    const std::string p = Property(id, "_NET_FRAME_EXTENTS");
    const size_t eq = p.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    FrameExtents f;
    if (std::sscanf(p.c_str() + eq + 1, " %d, %d, %d, %d", &f.left, &f.right, &f.top, &f.bottom) !=
        4)
        return std::nullopt;
    return f;
}

std::string XSession::Property(const std::string& id, const std::string& name) const {
    return trim(X({"xprop", "-id", id, name}).out);
}

bool XSession::IsMaximised(const std::string& id) const {
    const std::string s = Property(id, "_NET_WM_STATE");
    return s.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           s.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

std::string XSession::ActiveWindow() const {
    return trim(X({"xdotool", "getactivewindow"}).out);
}

std::string XSession::InputFocus() const {
    // -f: the window that really holds the focus, not the nearest one with WM_CLASS.
    const CommandResult r = X({"xdotool", "getwindowfocus", "-f"});
    if (r.exitCode != 0)
        return {};
    const std::string id = trim(r.out);
    // PointerRoot (1) and None (0) are no window.
    return WindowNumber(id) > 1 ? id : std::string();
}

std::string XSession::Parent(const std::string& id) const {
    const std::string tree = X({"xwininfo", "-tree", "-id", id}).out;
    const std::string root = "Root window id: ", parent = "Parent window id: ";
    const size_t r = tree.find(root), p = tree.find(parent);
    if (r == std::string::npos || p == std::string::npos)
        return {};
    const unsigned long rootId = std::strtoul(tree.c_str() + r + root.size(), nullptr, 0);
    const unsigned long parentId = std::strtoul(tree.c_str() + p + parent.size(), nullptr, 0);
    return parentId == rootId ? std::string() : std::to_string(parentId);
}

bool XSession::WaitForInputFocus(const std::string& id, std::chrono::milliseconds timeout) const {
    return WaitFor([&] { return HasInputFocus(id); }, timeout);
}

bool XSession::HasInputFocus(const std::string& id) const {
    const std::string focus = InputFocus();
    if (focus.empty() || id.empty())
        return false;
    const unsigned long target = WindowNumber(id);
    // The focus window itself or one of its ancestors below the root: the window, or a
    // window inside it.
    for (std::string w = focus; !w.empty(); w = Parent(w))
        if (WindowNumber(w) == target)
            return true;
    // The window manager's frame around it.
    const std::string frame = Parent(id);
    return !frame.empty() && WindowNumber(frame) == WindowNumber(focus);
}

QImage XSession::Screenshot(const std::string& path) const {
    X({"import", "-window", "root", path});
    QImage image(QString::fromStdString(path));
    return image.convertToFormat(QImage::Format_RGB32);
}

bool XSession::WaitPainted(const std::string& id, const std::string& probePath,
                           QImage* shot) const {
    // Settled: the picture of one of the last two polls again. A text caret blinks between
    // two pictures, and under load the polls can come at its pace, each seeing the other one.
    QImage previous, beforePrevious;
    const bool painted = WaitFor([&] {
        if (!IsViewable(id))
            return false;
        *shot = Screenshot(probePath);
        const QRect r = WindowGeometry(id).Rect();
        const QImage now = shot->copy(r);
        const bool settled = now == previous || now == beforePrevious;
        beforePrevious = previous;
        previous = now;
        return LooksPainted(*shot, r) && settled;
    });
    std::remove(probePath.c_str());
    return painted;
}

void XSession::MoveMouse(int x, int y) const {
    XChecked({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void XSession::Click(int x, int y, int button) const {
    MoveMouse(x, y);
    XChecked({"xdotool", "click", std::to_string(button)});
}

void XSession::DoubleClick(int x, int y) const {
    MoveMouse(x, y);
    XChecked({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"});
}

void XSession::Drag(int fromX, int fromY, int toX, int toY, int steps) const {
    MoveMouse(fromX, fromY);
    XChecked({"xdotool", "mousedown", "1"});
    // The motion is paced like a hand's, so that a program that compresses motion events
    // still sees a drag; where the window ends up is waited for by the case.
    for (int i = 1; i <= steps; ++i) {
        sleepFor(30ms);
        MoveMouse(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    sleepFor(30ms);
    XChecked({"xdotool", "mouseup", "1"});
}

void XSession::Key(const std::string& keys) const {
    XChecked({"xdotool", "key", "--delay", "40", keys});
}

void XSession::Activate(const std::string& id) const {
    X({"xdotool", "windowactivate", "--sync", id});
}

// ---------------------------------------------------------------- CourseFolder

CourseFolder::CourseFolder(const std::string& executableName) : executableName_(executableName) {
    char pathTemplate[] = "/tmp/labdesk-e2e-course-XXXXXX";
    if (!::mkdtemp(pathTemplate))
        throw std::runtime_error("mkdtemp failed");
    path_ = pathTemplate;
    // A hard link where the file system allows it, a copy otherwise: never a symbolic
    // link, which the program would resolve back to the build folder.
    const std::string target = Executable();
    if (::link(BuiltExecutable().c_str(), target.c_str()) != 0) {
        if (RunCommand({"cp", BuiltExecutable(), target}).exitCode != 0)
            throw std::runtime_error("cannot copy the executable into " + path_);
    }
}

CourseFolder::~CourseFolder() {
    if (!keep_)
        RunCommand({"rm", "-rf", path_});
}

void CourseFolder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

void CourseFolder::CopyFrom(const std::string& folder) const {
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        throw std::runtime_error("cannot list " + folder);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st {};
        const std::string from = folder + "/" + name;
        if (name == "." || name == ".." || name == "labdesk" || ::stat(from.c_str(), &st) != 0)
            continue;
        RunCommand({"cp", "-R", from, path_ + "/" + name});
    }
    ::closedir(d);
}

std::string ArtefactDir() {
    return LABDESK_E2E_ARTEFACTS;
}

std::string BuiltExecutable() {
    return std::string(LABDESK_COURSE_DIR) + "/labdesk";
}

std::string SmallJpeg() {
    static std::string bytes = [] {
        QImage image(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 6, y * 8, 128));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG"))
            throw std::runtime_error("Qt cannot write JPEG here");
        return data.toStdString();
    }();
    return bytes;
}

// ---------------------------------------------------------------- pixels

unsigned long WindowNumber(const std::string& id) {
    return std::strtoul(id.c_str(), nullptr, 0);
}

bool LooksPainted(const QImage& shot, const QRect& rect) {
    const QRect r = rect.intersected(shot.rect());
    if (r.isEmpty())
        return false;
    long light = 0, dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int l = Luma(shot.pixel(x, y));
            light += l >= 170;
            dark += l < 100;
        }
    const long area = long(r.width()) * r.height();
    return light * 10 >= area * 3 && dark >= 10;
}

int MenuBarHeight(const QImage& shot, const Geometry& g) {
    const int x = g.x + g.width - 6;
    const int face = Luma(shot.pixel(x, g.y + 1));
    for (int y = g.y + 2; y < g.y + 60 && y < shot.height(); ++y)
        if (std::abs(Luma(shot.pixel(x, y)) - face) > 8)
            return y - g.y + 1;
    throw std::runtime_error("no menu bar found at the top of the main window");
}

int Luma(QRgb c) {
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

int DarkestIn(const QImage& image, const QRect& rect) {
    int darkest = 255;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, Luma(image.pixel(x, y)));
    return darkest;
}

QRect InkBox(const QImage& image, const QRect& rect, int threshold) {
    QRect box;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Luma(image.pixel(x, y)) < threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace e2e

// The harness process's own leaks are not looked for: with Debian's glibc, clang 14's leak
// checker faults reading this process's dynamically loaded thread-local storage at exit. The
// programs it starts are checked as usual. Read only in a build with the leak checker.
extern "C" int __lsan_is_turned_off() {
    return 1;
}
