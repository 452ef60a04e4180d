// Opens large documents in the real program under Xvfb (with openbox) and drives it by
// real input, as a student would: for each action it prints the longest the window kept
// the window manager's ping (_NET_WM_PING, every 50 ms) without an answer, against 200 ms.
// Run it through run.sh.
#include "Harness.h"
#include "PingProbe.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kMainTitle = "Тарвенол";
// The viewer is named by its lab (earlier builds: by its design, "Form1").
const std::string kViewerTitle = "(Lab|Form1)";
// A word found only near the end of the large documents.
const std::string kNeedle = "xylophone";
// Waiting past this an action counts as not answered at all.
constexpr auto kCap = 40s;

std::string PlainText(std::size_t bytes, std::size_t needleFrom) {
    static const char* const words[] = {"lorem", "ipsum",       "dolor",      "sit",
                                        "amet",  "consectetur", "adipiscing", "elit",
                                        "sed",   "do",          "eiusmod",    "tempor"};
    std::string text;
    text.reserve(bytes + 100);
    std::size_t w = 0;
    while (text.size() < bytes) {
        const std::size_t lineEnd = text.size() + 60 + (w * 7) % 40;
        while (text.size() < lineEnd) {
            text += words[w++ % 12];
            text += ' ';
        }
        if (text.size() > needleFrom && w % 97 == 0)
            text += kNeedle;
        text += "\r\n";
    }
    return text;
}

std::string Table(int rows, int columns) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20\n";
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd\\trgaph108";
        for (int c = 1; c <= columns; ++c)
            rtf += "\\cellx" + std::to_string(c * 1200);
        for (int c = 0; c < columns; ++c)
            rtf += "\\intbl cell " + std::to_string(r) + "." + std::to_string(c) + "\\cell";
        rtf += "\\row\n";
    }
    return rtf + "\\pard after the table\\par}";
}

// Paragraphs of varied formats, as a word processor writes them ({\\b\\fsN para}\\sbN\\par).
std::string VariedRtfParagraphs(int count) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(16 + i % 13);
        rtf += "{\\b\\fs" + n + " para " + std::to_string(i) + "}\\sb" + n + "\\par\n";
    }
    return rtf + "}";
}

std::string EmptyRtfParagraphs(int count) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\n";
    for (int i = 0; i < count; ++i)
        rtf += "\\par\n";
    return rtf + "}";
}

class Run {
public:
    Run(const std::string& name, const std::string& document) : name_(name) {
        course_.Write("Descript.map", "Lab=doc\r\n");
        course_.Write("doc.thr", document);
        course_.Write("Resource.dat", SmallJpeg());
        Process::Options o;
        o.argv = {course_.Executable()};
        o.env["DISPLAY"] = x_.Display();
        o.unsetEnv = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "LABDESK_SHOW"};
        o.cwd = "/";
        program_.emplace(o);
        WaitFor([&] { return !x_.FindWindows("^" + kMainTitle + "$").empty(); }, 20s);
        const auto mains = x_.FindWindows("^" + kMainTitle + "$");
        if (mains.empty())
            throw std::runtime_error("no main window");
        main_ = mains.front();
        probe_.emplace(x_.Display(), std::uint32_t(WindowNumber(main_)));
        x_.Activate(main_);
        x_.WaitForInputFocus(main_);
    }

    XSession& X() { return x_; }

    // Sends the input, then waits until the window has answered every ping promptly for
    // a while; prints the longest hold.
    void Action(
        const std::string& what, const std::function<void()>& input,
        const std::function<bool()>& done = [] { return true; },
        std::chrono::milliseconds quiet = 700ms) {
        probe_->Begin();
        const auto start = Clock::now();
        input();
        bool finished = false;
        while (Clock::now() - start < kCap) {
            finished = done();
            if (finished && Clock::now() - start > 300ms && probe_->SettledFor(100ms) > quiet)
                break;
            std::this_thread::sleep_for(20ms);
        }
        const double hold = probe_->LongestHoldMs();
        if (const char* shots = std::getenv("LABDESK_BENCH_SHOTS"))
            x_.Screenshot(std::string(shots) + "/" + name_ + "-" + std::to_string(++shot_) +
                          ".png");
        std::printf(
            "%-28s %-44s hold=%8.0f ms %s%s\n", name_.c_str(), what.c_str(), hold,
            hold <= 200 ? "ok" : "OVER",
            finished ? "" : (" (not done after " + std::to_string(kCap.count()) + " s)").c_str());
        std::fflush(stdout);
    }

    bool ViewerShown() { return !x_.FindWindows("^" + kViewerTitle + "$").empty(); }

    void Open() {
        Action(
            "open (Down, Enter on the list's button)",
            [&] {
                x_.X({"xdotool", "key", "--delay", "60", "Down", "Tab", "space"});
            },
            [&] { return ViewerShown(); });
    }
    // A search runs on after the keys in slices: quiet is how long the window must answer
    // at once before the action counts as over.
    void Keys(const std::string& what, std::vector<std::string> keys,
              std::chrono::milliseconds quiet = 700ms) {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "40"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        Action(
            what, [&] { x_.X(argv); }, [] { return true; }, quiet);
    }
    void CloseViewer(const std::string& what) {
        Action(
            what,
            [&] {
                x_.X({"xdotool", "key", "alt+F4"});
            },
            [&] { return !ViewerShown(); });
    }

private:
    std::string name_;
    XSession x_;
    CourseFolder course_;
    std::optional<Process> program_;
    std::string main_;
    std::optional<PingProbe> probe_;
    int shot_ = 0;
};

std::vector<std::string> Typed(const std::string& word) {
    std::vector<std::string> keys;
    for (char c : word)
        keys.push_back(std::string(1, c));
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const auto wanted = [&](const std::string& name) {
        return only.empty() || name.find(only) != std::string::npos;
    };
    try {
        if (wanted("plain-50mb")) {
            const std::string text = PlainText(50u << 20, (49u << 20));
            {
                Run run("plain-50mb", text);
                run.Open();
                run.Keys("Ctrl+F", {"ctrl+f"});
                run.Keys("type a word found near the end", Typed(kNeedle), 5s);
                run.Keys("Enter (next match)", {"Return"});
                run.Keys("Escape", {"Escape"});
                run.Keys("Ctrl+Home", {"ctrl+Home"});
                run.Keys("Ctrl+End", {"ctrl+End"});
                run.Keys("Page Up", {"Prior"});
                run.Keys("zoom one step", {"ctrl+plus"});
                run.Keys("zoom back", {"ctrl+minus"});
                run.CloseViewer("close the viewer");
            }
            {
                Run run("plain-50mb", text);
                run.Open();
                run.Keys("Ctrl+F, type, Escape at once", [] {
                    std::vector<std::string> k{"ctrl+f"};
                    for (const auto& c : Typed(kNeedle))
                        k.push_back(c);
                    k.push_back("Escape");
                    return k;
                }());
                run.CloseViewer("then close the viewer");
            }
        }
        if (wanted("table-300x8")) {
            Run run("table-300x8", Table(300, 8));
            run.Open();
            std::vector<std::string> to300(7, "ctrl+plus");
            run.Keys("zoom 100 % -> 300 % (7 steps)", to300);
            run.Keys("zoom one step 300 % -> 400 %", {"ctrl+plus"});
            run.Keys("zoom one step 400 % -> 300 %", {"ctrl+minus"});
            run.CloseViewer("close the viewer");
        }
        if (wanted("rtf-table-150k-rows")) {
            Run run("rtf-table-150k-rows", Table(150000, 8));
            run.Open();
            run.Keys("Ctrl+End", {"ctrl+End"});
            run.CloseViewer("close the viewer");
        }
        if (wanted("rtf-million-paragraphs")) {
            Run run("rtf-million-paragraphs", VariedRtfParagraphs(1000000));
            run.Open();
            run.Keys("Ctrl+End", {"ctrl+End"});
            run.CloseViewer("close the viewer");
        }
        if (wanted("empty-lines-lf")) {
            Run run("empty-lines-lf", std::string(700000, '\n'));
            run.Open();
            run.Keys("Ctrl+End", {"ctrl+End"});
            run.Keys("Page Up", {"Prior"});
            run.CloseViewer("close the viewer");
        }
        if (wanted("empty-par-rtf")) {
            Run run("empty-par-rtf", EmptyRtfParagraphs(700000));
            run.Open();
            run.Keys("Ctrl+End", {"ctrl+End"});
            run.CloseViewer("close the viewer");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "responsiveness_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
