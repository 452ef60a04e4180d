// The course search in the real program under Xvfb (with openbox), driven by xdotool: Ctrl+F
// in the main window, a word typed (the first search builds the index), then typed again
// letter by letter on the built index, a result opened and the viewer closed. For each
// action it prints the longest the window kept the window manager's ping (_NET_WM_PING,
// every 50 ms) without an answer, against 100 ms. Usage: course_search_ping_bench COURSE
#include "Harness.h"
#include "PingProbe.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kMainTitle = "Тарвенол";
const std::string kSearchTitle = "Поиск";
constexpr auto kCap = 40s;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: course_search_ping_bench COURSE_FOLDER\n");
        return 2;
    }
    try {
        XSession x;
        CourseFolder course;
        RunCommand({"sh", "-c", std::string("cp -r '") + argv[1] + "'/. '" + course.Path() + "'"});
        course.Write("Resource.dat", SmallJpeg());
        Process::Options o;
        o.argv = {course.Executable()};
        o.env["DISPLAY"] = x.Display();
        o.unsetEnv = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "LABDESK_SHOW"};
        o.cwd = "/";
        o.logFile = course.Path() + "/../course_search_ping_bench.log";
        Process program(o);
        WaitFor([&] { return !x.FindWindows("^" + kMainTitle + "$").empty(); }, 20s);
        const auto mains = x.FindWindows("^" + kMainTitle + "$");
        if (mains.empty()) {
            for (const std::string& w : x.FindWindows("."))
                std::fprintf(stderr, "window %s\n", w.c_str());
            throw std::runtime_error("no main window");
        }
        const std::string main = mains.front();
        PingProbe probe(x.Display(), std::uint32_t(WindowNumber(main)));
        x.Activate(main);
        x.WaitForInputFocus(main);

        const auto action = [&](
                                const std::string& what, std::vector<std::string> keys,
                                const std::function<bool()>& done = [] { return true; }) {
            probe.Begin();
            const auto start = Clock::now();
            std::vector<std::string> argv{"xdotool", "key", "--delay", "40"};
            argv.insert(argv.end(), keys.begin(), keys.end());
            x.X(argv);
            bool finished = false;
            while (Clock::now() - start < kCap) {
                finished = done();
                if (finished && Clock::now() - start > 300ms && probe.SettledFor(100ms) > 700ms)
                    break;
                std::this_thread::sleep_for(20ms);
            }
            const double hold = probe.LongestHoldMs();
            std::printf("%-48s hold=%6.0f ms %s%s\n", what.c_str(), hold,
                        hold <= 100 ? "ok" : "OVER", finished ? "" : " (not done)");
            std::fflush(stdout);
        };
        const auto searchShown = [&] { return !x.FindWindows("^" + kSearchTitle + "$").empty(); };
        std::vector<std::string> word;
        for (char c : std::string("recursion"))
            word.push_back(std::string(1, c));
        action("Ctrl+F: the search window", {"ctrl+f"}, searchShown);
        action("type \"recursion\": the index built", word);
        std::vector<std::string> again(word.size(), "BackSpace");
        action("erase it letter by letter", again);
        action("type it again on the built index", word);
        action("Down, Enter: the viewer at the match", {"Down", "Down", "Return"});
        action("Alt+F4: back to the search window", {"alt+F4"});
        action("Escape: the search window closed", {"Escape"}, [&] { return !searchShown(); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "course_search_ping_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
