#include "ProgramCase.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace e2e {

namespace {

std::string regexQuote(const std::string& s) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : s) {
        if (special.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

std::string twoDigits(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

} // namespace

bool KnownFaultsRun() {
    const char* v = std::getenv("LABDESK_E2E_KNOWN_FAULTS");
    return v && std::string(v) == "1";
}

void ProgramCase::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    caseDir_ = ArtefactDir() + "/" + name;
    RunCommand({"rm", "-rf", caseDir_});
    RunCommand({"mkdir", "-p", caseDir_});
    session_ = std::make_unique<XSession>();
}

void ProgramCase::TearDown() {
    if (program_ && program_->Running()) {
        Shot("still-running");
        ADD_FAILURE() << "the program was still running at the end of the case; stopped it";
    }
    program_.reset();
    if (course_ && HasFailure()) {
        course_->Keep();
        std::printf("course folder kept: %s\n", course_->Path().c_str());
    }
    course_.reset();
    session_.reset();
    std::printf("artefacts: %s\n", caseDir_.c_str());
}

CourseFolder& ProgramCase::Course(const std::string& executableName) {
    if (!course_)
        course_ = std::make_unique<CourseFolder>(executableName);
    return *course_;
}

void ProgramCase::Start(const std::map<std::string, std::string>& env) {
    Process::Options o;
    o.argv = {Course().Executable()};
    o.env = env;
    o.env["DISPLAY"] = X().Display();
    // The program must find its platform on its own, and never from a test's settings.
    o.unsetEnv = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"};
    if (!env.count("LABDESK_SHOW"))
        o.unsetEnv.push_back("LABDESK_SHOW");
    o.cwd = "/";
    o.logFile = caseDir_ + "/program.log";
    program_ = std::make_unique<Process>(o);
}

QImage ProgramCase::Shot(const std::string& label) {
    const std::string path = caseDir_ + "/" + twoDigits(++shots_) + "-" + label + ".png";
    return X().Screenshot(path);
}

void ProgramCase::Diagnose(const std::string& label) {
    Shot(label);
    std::string report;
    if (program_ && program_->Running()) {
        const std::string pid = std::to_string(program_->Pid());
        report += "== program " + pid + "\n";
        report += RunCommand({"sh", "-c",
                              "grep -E '^(State|Threads|VmRSS)' /proc/" + pid +
                                  "/status; echo wchan: $(cat /proc/" + pid + "/wchan)"})
                      .out;
        report +=
            RunCommand({"gdb", "-p", pid, "-batch", "-nx", "-ex", "thread apply all bt 20"}).out;
        // A failure box that never showed: what Qt holds of it, read through exported
        // functions (Qt itself carries no debug information here).
        const std::string box = "((void*)&box)";
        const std::string window = "((void*(*)(void*))_ZNK7QWidget12windowHandleEv)" + box;
        // Its QWidgetData: the attribute bits at byte 8, the geometry at byte 20.
        const std::string data = "((void*(*)(void*))_Z15qt_qwidget_dataP7QWidget)" + box;
        std::vector<std::string> gdb = {
            "gdb",      "-p",  pid,
            "-batch",   "-nx", "-ex",
            "thread 1", "-ex", "frame function Application::ShowFailureBox"};
        for (const std::string& expression :
             {"/x *(unsigned*)((char*)" + data + " + 8)", "*(QRect*)((char*)" + data + " + 20)",
              "((int(*)(void*,int))_ZNK7QWidget20testAttribute_helperEN2Qt15WidgetAttributeE)(" +
                  box + ", 49)",
              "((QSize(*)(void*))_ZNK7QWidget11minimumSizeEv)" + box,
              "((QSize(*)(void*))_ZNK7QWidget11maximumSizeEv)" + box, window,
              "((bool(*)(void*))_ZNK7QWindow9isVisibleEv)(" + window + ")",
              "((QRect(*)(void*))_ZNK7QWindow8geometryEv)(" + window + ")",
              "((QRect(*)(void*))_ZNK7QScreen17availableGeometryEv)(((void*(*)(void*))_"
              "ZNK7QWidget6screenEv)" +
                  box + ")"}) {
            gdb.push_back("-ex");
            gdb.push_back("p " + expression);
        }
        report += "== the failure box being shown, if one is: its attribute bits (11 mapped, 15 "
                  "visible), geometry, attribute 49 (outside the window system's range), "
                  "minimum and maximum size, window, visible, geometry, screen's area\n" +
                  RunCommand(gdb).out;
    } else {
        report += "== the program is not running\n";
    }
    report += "== windows\n" + X().X({"xwininfo", "-root", "-tree"}).out;
    report += "== load\n" + RunCommand({"cat", "/proc/loadavg"}).out;
    std::FILE* f =
        std::fopen((caseDir_ + "/" + twoDigits(shots_) + "-" + label + ".txt").c_str(), "w");
    if (f) {
        std::fputs(report.c_str(), f);
        std::fclose(f);
    }
}

std::vector<std::string> ProgramCase::WindowsNamed(const std::string& title) {
    std::vector<std::string> out;
    for (const std::string& id : X().FindWindows("^" + regexQuote(title) + "$"))
        if (X().WindowName(id) == title)
            out.push_back(id);
    return out;
}

std::string ProgramCase::WaitWindow(const std::string& title, std::chrono::milliseconds timeout) {
    std::string found;
    const bool ok = WaitFor(
        [&] {
            const auto ids = WindowsNamed(title);
            if (!ids.empty())
                found = ids.front();
            return !found.empty();
        },
        timeout);
    if (!ok) {
        Diagnose("timeout-waiting-for-" + std::string(title == kMainTitle ? "main-window" : title));
        ADD_FAILURE() << "no window \"" << title << "\" appeared within " << timeout.count()
                      << " ms";
    }
    return found;
}

bool ProgramCase::WaitGone(const std::string& id, std::chrono::milliseconds timeout) {
    const bool gone = WaitFor([&] { return !X().IsViewable(id); }, timeout);
    if (!gone)
        Diagnose("timeout-window-stayed");
    return gone;
}

std::optional<int> ProgramCase::WaitExit(std::chrono::milliseconds timeout) {
    if (!program_)
        return std::nullopt;
    const std::optional<int> code = program_->Wait(timeout);
    if (!code)
        Diagnose("timeout-program-did-not-end");
    return code;
}

void ProgramCase::CloseAndExpectExit(const std::string& mainId) {
    ASSERT_TRUE(Focus(mainId)) << "the main window never got the focus for Alt+F4";
    X().Key("alt+F4");
    const auto code = WaitExit();
    ASSERT_TRUE(code.has_value()) << "the program did not end after Alt+F4";
    EXPECT_EQ(*code, 0);
}

void ProgramCase::DismissBox(const std::string& id) {
    if (Focus(id))
        X().Key("Return");
}

bool ProgramCase::Focus(const std::string& id) {
    if (!X().HasInputFocus(id))
        X().Activate(id);
    return KeyTo(id, {});
}

bool ProgramCase::KeyTo(const std::string& id, const std::string& keys) {
    if (!X().WaitForInputFocus(id)) {
        Diagnose("timeout-waiting-for-focus");
        ADD_FAILURE() << "the input focus did not reach window " << id << " within "
                      << kWait.count() << " ms (it is on \"" << X().InputFocus() << "\")";
        return false;
    }
    if (!keys.empty())
        X().Key(keys);
    return true;
}

QImage ProgramCase::WaitPainted(const std::string& id, const std::string& label) {
    QImage shot;
    if (!X().WaitPainted(id, caseDir_ + "/.probe.png", &shot)) {
        Diagnose("timeout-waiting-for-paint-" + label);
        ADD_FAILURE() << "window " << id << " was not painted within " << kWait.count() << " ms ("
                      << label << ")";
        return shot;
    }
    return Shot(label);
}

std::string ProgramCase::WaitMainWindow() {
    const std::string id = WaitWindow(kMainTitle);
    if (id.empty())
        return id;
    // Mapped is not yet drawn: wait until the window manager framed it and it painted.
    if (!WaitFor([&] { return X().WindowFrameExtents(id).has_value(); })) {
        Diagnose("timeout-waiting-for-frame");
        ADD_FAILURE() << "openbox did not frame the main window";
    }
    const bool captions = WaitFor([&] {
        const QImage s = X().Screenshot(caseDir_ + "/.probe.png");
        const Geometry g = X().WindowGeometry(id);
        return LooksPainted(s, g.Rect()) &&
               DarkestIn(s, QRect(g.x, g.y, g.width, 12)) < 128; // menu captions drawn
    });
    std::remove((caseDir_ + "/.probe.png").c_str());
    if (!captions) {
        Diagnose("timeout-waiting-for-paint-main-window");
        ADD_FAILURE() << "the main window was not painted";
    }
    return id;
}

} // namespace e2e
