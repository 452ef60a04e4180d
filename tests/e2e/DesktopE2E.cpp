// The program on a Linux desktop: the window class and icon the menu entries rely on, the
// menu bar from the keyboard on a Latin layout, and what a screen reader finds in the
// accessibility tree (read with pyatspi over a private session bus).

#include "MainWindowCase.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace e2e;

namespace {

const std::string kAboutTitle = "About";
const std::string kViewerTitle = "All three"; // the viewer is named by its lab

// A key of the main menu entry, as the build writes it.
std::string desktopEntryValue(const std::string& key) {
    std::ifstream in(LABDESK_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

} // namespace

// ----------------------------------------------------------------- window class, icon

class Identity : public MainWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(Identity, WindowClassIsTheMenuEntrysAndTheIconIsOurs) {
    Course(GetParam());
    writeLabs(Course());
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    const std::string wmClass = desktopEntryValue("StartupWMClass");
    ASSERT_FALSE(wmClass.empty());
    EXPECT_EQ(X().Property(main, "WM_CLASS"),
              "WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\"");
    EXPECT_NE(X().Property(main, "_NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos)
        << "the window carries no 32 x 32 icon";
    CloseAndExpectExit(main);
}

INSTANTIATE_TEST_SUITE_P(ByExecutableName, Identity, ::testing::Values("labdesk", "COURSE.EXE"),
                         [](const auto& info) {
                             return std::string(info.param[0] == 'l' ? "Plain" : "Renamed");
                         });

// ----------------------------------------------------------------- keyboard, Latin layout

namespace {
enum class Runs { About, Exit, Search };
struct MenuKeys {
    const char* name;
    std::vector<std::string> keys; // typed in turn into the main window
    Runs runs;
};
void PrintTo(const MenuKeys& c, std::ostream* os) {
    *os << c.name;
}
} // namespace

class LatinLayoutMenu : public MainWindow, public ::testing::WithParamInterface<MenuKeys> {};

// The server's keymap is the US one: j, d, g and F10 are on their usual keys.
TEST_P(LatinLayoutMenu, KeysReachTheCommands) {
    const MenuKeys& c = GetParam();
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    for (const std::string& k : c.keys)
        ASSERT_TRUE(KeyTo(main, k));
    if (c.runs == Runs::Exit) {
        const std::optional<int> code = WaitExit();
        ASSERT_TRUE(code.has_value()) << "the program did not end";
        EXPECT_EQ(*code, 0);
        return;
    }
    const std::string window = WaitWindow(c.runs == Runs::Search ? "Поиск" : kAboutTitle);
    ASSERT_FALSE(window.empty()) << "the command's window did not open";
    ASSERT_TRUE(KeyTo(window, "alt+F4"));
    ASSERT_TRUE(WaitGone(window));
    CloseAndExpectExit(main);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LatinLayoutMenu,
    ::testing::Values(MenuKeys{"AltJ", {"alt+j"}, Runs::About},
                      MenuKeys{"AltD", {"alt+d"}, Runs::Exit},
                      MenuKeys{"F10Enter", {"F10", "Return"}, Runs::About},
                      MenuKeys{"F10RightEnter", {"F10", "Right", "Return"}, Runs::Exit},
                      MenuKeys{"AltAloneEnter", {"alt", "Return"}, Runs::About},
                      MenuKeys{"AltAloneThenD", {"alt", "d"}, Runs::Exit},
                      // "Поиск": П is at G on the Russian layout.
                      MenuKeys{"AltG", {"alt+g"}, Runs::Search},
                      MenuKeys{
                          "F10RightRightEnter", {"F10", "Right", "Right", "Return"}, Runs::Search}),
    [](const auto& info) { return std::string(info.param.name); });

// ----------------------------------------------------------------- menu bar highlight

class MenuHighlight : public MainWindow {};

// Alt pressed alone puts the keyboard on the menu bar, as F10 does: the selected command
// must be drawn as F10 draws it, or a stray Alt and Enter runs a command unseen.
TEST_F(MenuHighlight, AltAloneDrawsTheSelectedCommandAsF10Does) {
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    const Geometry g = X().WindowGeometry(main);
    const QRect bar(g.x, g.y, g.width, menuBar_);
    const auto menuBar = [&](const std::string& label) { return Shot(label).copy(bar); };
    const QImage idle = menuBar("idle");
    ASSERT_TRUE(KeyTo(main, "F10"));
    QImage byF10;
    ASSERT_TRUE(WaitFor([&] { return (byF10 = menuBar("f10")) != idle; }))
        << "F10 draws no selection";
    ASSERT_TRUE(KeyTo(main, "Escape"));
    ASSERT_TRUE(WaitFor([&] { return menuBar("f10-escape") == idle; }));
    ASSERT_TRUE(KeyTo(main, "alt"));
    EXPECT_TRUE(WaitFor([&] { return menuBar("alt") == byF10; }))
        << "Alt alone does not draw the selected command as F10 does";
    ASSERT_TRUE(KeyTo(main, "Right"));
    EXPECT_TRUE(WaitFor([&] {
        const QImage now = menuBar("alt-right");
        return now != byF10 && now != idle;
    })) << "Right does not move the drawn selection";
    ASSERT_TRUE(KeyTo(main, "Escape"));
    EXPECT_TRUE(WaitFor([&] { return menuBar("alt-escape") == idle; }));
    CloseAndExpectExit(main);
}

// ----------------------------------------------------------------- find field over a long title

class FindOverLongTitle : public MainWindow {};

// The open find field covers the strip's end: a long title must end before it, in an
// ellipsis, rather than run under it and be cut mid-word.
TEST_F(FindOverLongTitle, TheTitleEndsBeforeTheField) {
    const std::string title = "Lab 4. One- and two-dimensional arrays and their processing";
    Course().Write("Descript.map", "Only theory=one\r\n" + title + "=all\r\n");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    clickEntry(main, 1);
    clickButton(main, 0);
    const std::string viewer = WaitWindow(title);
    ASSERT_FALSE(viewer.empty());
    WaitPainted(viewer, "viewer");
    ASSERT_TRUE(KeyTo(viewer, "ctrl+f"));
    const Geometry v = X().WindowGeometry(viewer);
    // The field's left edge in the strip, as designed; the title's red just left of it.
    constexpr int kFieldLeft = 337;
    const auto redBeforeField = [&](const QImage& s) {
        int red = 0;
        for (int x = v.x + kFieldLeft - 3; x < v.x + kFieldLeft; ++x)
            for (int y = v.y + 2; y < v.y + 20; ++y) {
                const QRgb c = s.pixel(x, y);
                red += qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120;
            }
        return red;
    };
    EXPECT_TRUE(WaitFor([&] {
        const QImage s = Shot("find-open");
        return DarkestIn(s, QRect(v.x + kFieldLeft + 4, v.y + 4, 40, 12)) > 200 && // field shown
               redBeforeField(s) == 0;
    })) << "the title runs on under the find field";
    ASSERT_TRUE(KeyTo(viewer, "Escape"));
    ASSERT_TRUE(KeyTo(viewer, "alt+F4"));
    ASSERT_TRUE(WaitGone(viewer));
    CloseAndExpectExit(main);
}

// ----------------------------------------------------------------- screen reader

namespace {

struct Node {
    int depth = 0;
    std::string role, name, text;
    bool showing = false;
    std::string states; // comma-separated, as pyatspi names them

    bool Has(const std::string& state) const {
        return ("," + states + ",").find("," + state + ",") != std::string::npos;
    }
};

std::vector<Node> parseTree(const std::string& out) {
    std::vector<Node> nodes;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::string::size_type start = 0, tab;
        while ((tab = line.find('\t', start)) != std::string::npos) {
            f.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        f.push_back(line.substr(start));
        if (f.size() >= 6)
            nodes.push_back({std::stoi(f[0]), f[1], f[2], f[4], f[3] == "showing", f[5]});
    }
    return nodes;
}

const Node* find(const std::vector<Node>& tree, const std::string& role, const std::string& name) {
    for (const Node& n : tree)
        if (n.role == role && n.name == name && n.showing)
            return &n;
    return nullptr;
}

} // namespace

class ScreenReader : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // The buses' sockets live in a short folder of the case's own: a socket's path has
        // a limit of about a hundred bytes, which a deep checkout's artefact folder passes.
        // The accessibility bus's socket goes into the runtime folder, so that cases
        // running at once each have their own.
        char folder[] = "/tmp/labdesk-bus-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        sockets_ = folder;
        bus_ = sockets_ + "/bus";
        runtime_ = sockets_ + "/run";
        ASSERT_EQ(RunCommand({"mkdir", "-m", "700", runtime_}).exitCode, 0);
        Process::Options o;
        o.argv = {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus_};
        o.env = {{"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", X().Display()}};
        o.logFile = caseDir_ + "/dbus.log";
        dbus_ = std::make_unique<Process>(o);
        ASSERT_TRUE(WaitFor([&] { return ::access(bus_.c_str(), F_OK) == 0; }))
            << "the session bus did not start";
        // The accessibility bus and its registry are started on demand; have them there
        // before the program starts, as in a desktop session, so that the program joins
        // them at once (a reading of the tree starts both; no program is on it yet).
        const CommandResult first = readTree();
        ASSERT_EQ(first.exitCode, 2) << "the accessibility bus did not start: " << first.out;
    }
    CommandResult readTree(const std::vector<std::string>& extra = {}) {
        std::map<std::string, std::string> e = env();
        e["DISPLAY"] = X().Display();
        std::vector<std::string> argv{"/usr/bin/python3", LABDESK_ATSPI_TREE, "labdesk"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunCommand(argv, e);
    }
    // Runs the first action of a showing object, as a screen reader's "activate" does:
    // the script's exit code (0 run, 3 no such object, 4 no action offered).
    int press(const std::string& role, const std::string& name) {
        return readTree({"--press", role, name}).exitCode;
    }
    // Keeps the tree as read, for the record, beside the case's screenshots.
    void keepTree(const std::string& label) {
        std::ofstream(caseDir_ + "/tree-" + label + ".txt") << readTree().out;
    }
    void TearDown() override {
        MainWindow::TearDown();
        dbus_.reset();
        if (!sockets_.empty())
            RunCommand({"rm", "-rf", sockets_});
    }
    std::map<std::string, std::string> env() const {
        return {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus_},
                {"XDG_RUNTIME_DIR", runtime_},
                {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
    }
    // Reads the tree until it shows what the case waits for; the last one read.
    std::vector<Node> treeWhen(const std::function<bool(const std::vector<Node>&)>& ready) {
        std::vector<Node> tree;
        const bool got = WaitFor([&] {
            const CommandResult r = readTree();
            tree = parseTree(r.out);
            return r.exitCode == 0 && ready(tree);
        });
        if (!got) {
            Shot("tree-timeout");
            std::string dump;
            for (const Node& n : tree)
                dump += std::string(size_t(n.depth), ' ') + n.role + " '" + n.name + "'\n";
            ADD_FAILURE() << "the accessibility tree never showed what was waited for:\n" << dump;
        }
        return tree;
    }

    std::string sockets_;
    std::string bus_;
    std::string runtime_;
    std::unique_ptr<Process> dbus_;
};

TEST_F(ScreenReader, NamesTheListTheDocumentAndTheAboutBox) {
    const std::string main = startAndWait(env());
    ASSERT_FALSE(main.empty());
    const std::string listName = "Список лабораторных работ";
    std::vector<Node> tree = treeWhen([&](const auto& t) { return find(t, "list", listName); });
    EXPECT_TRUE(find(tree, "frame", kMainTitle)) << "the main window is no named frame";
    EXPECT_TRUE(find(tree, "list item", "All three"));
    EXPECT_TRUE(find(tree, "menu item", "Об авторах"));
    EXPECT_TRUE(find(tree, "menu item", "Выход"));

    // The viewer: its text area named by the lab, its text readable.
    clickEntry(main, 1);
    clickButton(main, 0);
    const std::string viewer = WaitWindow(kViewerTitle);
    ASSERT_FALSE(viewer.empty());
    tree = treeWhen([&](const auto& t) {
        for (const Node& n : t)
            if (n.name == "All three" && n.role != "list item" && n.showing)
                return true;
        return false;
    });
    const Node* document = find(tree, "document frame", "All three");
    ASSERT_TRUE(document) << "the text area is no document named by the lab";
    EXPECT_EQ(document->text, "Bold and plain\\n"); // the closing paragraph mark
    ASSERT_TRUE(KeyTo(viewer, "alt+F4"));
    ASSERT_TRUE(WaitGone(viewer));

    // The About box: its labels by their captions, the memo's text.
    ASSERT_TRUE(KeyTo(main, "alt+Cyrillic_o"));
    const std::string about = WaitWindow(kAboutTitle);
    ASSERT_FALSE(about.empty());
    tree = treeWhen([&](const auto& t) { return find(t, "dialog", kAboutTitle); });
    int labels = 0;
    bool memo = false;
    for (const Node& n : tree) {
        labels += n.role == "label" && !n.name.empty() && n.showing;
        memo = memo || (n.role != "label" && n.text.size() > 20 && n.showing);
    }
    EXPECT_GE(labels, 4) << "the About box's labels are not readable";
    EXPECT_TRUE(memo) << "the About box's memo is not readable";
    EXPECT_TRUE(find(tree, "push button", "OK"));
    ASSERT_TRUE(KeyTo(about, "alt+F4"));
    ASSERT_TRUE(WaitGone(about));
    CloseAndExpectExit(main);
}

// With the viewer shown modally over it, the main window takes neither the mouse nor the
// keyboard; a screen reader reaches its controls all the same, so they must report
// themselves disabled there and do nothing when pressed, and come back after.
TEST_F(ScreenReader, TheMainWindowUnderTheViewerNeitherActsNorReportsItselfEnabled) {
    Course().Write("all.qst", "{\\rtf1\\ansi Questions\\par}");
    const std::string main = startAndWait(env());
    ASSERT_FALSE(main.empty());
    const std::string questions = "Контрольные вопросы";
    const auto enabled = [&](const std::vector<Node>& t) {
        const Node* b = find(t, "push button", questions);
        return b && b->Has("enabled");
    };
    clickEntry(main, 1);
    treeWhen(enabled);
    keepTree("main");
    clickButton(main, 0);
    const std::string viewer = WaitWindow(kViewerTitle);
    ASSERT_FALSE(viewer.empty());
    std::vector<Node> tree = treeWhen([&](const auto& t) {
        return find(t, "document frame", kViewerTitle) && find(t, "push button", questions) &&
               !enabled(t);
    });
    keepTree("viewer-open");
    const std::pair<std::string, std::string> blocked[] = {{"frame", kMainTitle},
                                                           {"push button", questions},
                                                           {"list", "Список лабораторных работ"},
                                                           {"menu item", "Об авторах"},
                                                           {"menu item", "Выход"}};
    for (const auto& [role, name] : blocked) {
        SCOPED_TRACE(role + " " + name);
        const Node* n = find(tree, role, name);
        ASSERT_TRUE(n);
        EXPECT_FALSE(n->Has("enabled") || n->Has("sensitive")) << n->states;
    }
    EXPECT_EQ(press("push button", questions), 4) << "the blocked button offers its press";
    EXPECT_EQ(press("menu item", "Об авторах"), 4) << "the blocked command offers its press";
    EXPECT_TRUE(HoldsFor(
        [&] {
            return WindowsNamed("About").empty() && WindowsNamed("labdesk").empty() &&
                   X().IsViewable(viewer);
        },
        1s))
        << "a press through the blocked main window ran";
    tree = treeWhen([&](const auto& t) { return find(t, "document frame", kViewerTitle); });
    EXPECT_EQ(find(tree, "document frame", kViewerTitle)->text, "Bold and plain\\n")
        << "the viewer's document was replaced";

    ASSERT_TRUE(KeyTo(viewer, "alt+F4"));
    ASSERT_TRUE(WaitGone(viewer));
    treeWhen(enabled);
    keepTree("viewer-closed");
    CloseAndExpectExit(main);
}

// Every window is named for the user, the viewer, which draws no caption, by the lab it
// shows (and of the program's window class, as the others); no window is sized by its
// edges; the controls without a caption are named too.
TEST_F(ScreenReader, NamesEveryWindowAndEveryControl) {
    std::string tasks = "{\\rtf1\\ansi ";
    for (int i = 0; i < 100; ++i)
        tasks += "A line of the tasks\\par ";
    Course().Write("all.tsk", tasks + "}"); // long enough for a scroll bar
    const std::string main = startAndWait(env());
    ASSERT_FALSE(main.empty());
    std::vector<Node> tree = treeWhen([&](const auto& t) { return find(t, "frame", kMainTitle); });
    keepTree("main");
    EXPECT_FALSE(find(tree, "frame", kMainTitle)->Has("resizable"));
    EXPECT_TRUE(find(tree, "menu bar", "Меню"));

    clickEntry(main, 1);
    clickButton(main, 1);
    const std::string viewer = WaitWindow(kViewerTitle);
    ASSERT_FALSE(viewer.empty()) << "the viewer's window is not named by its lab";
    EXPECT_EQ(X().Property(viewer, "WM_CLASS"), X().Property(main, "WM_CLASS"));
    tree = treeWhen([&](const auto& t) {
        return find(t, "dialog", kViewerTitle) && find(t, "scroll bar", "Вертикальная прокрутка");
    });
    keepTree("viewer");
    if (const Node* d = find(tree, "dialog", kViewerTitle)) {
        EXPECT_FALSE(d->Has("resizable"));
    }
    ASSERT_TRUE(KeyTo(viewer, "alt+F4"));
    ASSERT_TRUE(WaitGone(viewer));

    ASSERT_TRUE(KeyTo(main, "alt+Cyrillic_o"));
    const std::string about = WaitWindow(kAboutTitle);
    ASSERT_FALSE(about.empty());
    tree = treeWhen([&](const auto& t) { return find(t, "image", "Рисунок"); });
    keepTree("about");
    const Node* memo = nullptr;
    for (const Node& n : tree)
        if (n.showing && n.Has("focused") && n.text.size() > 20)
            memo = &n;
    ASSERT_TRUE(memo) << "the focused memo is not in the tree";
    EXPECT_FALSE(memo->name.empty()) << "the memo, which has the focus, has no name";
    EXPECT_FALSE(find(tree, "dialog", kAboutTitle)->Has("resizable"));
    ASSERT_TRUE(KeyTo(about, "alt+F4"));
    ASSERT_TRUE(WaitGone(about));
    CloseAndExpectExit(main);
}

// The document as a screen reader gets it: a table's cells as text apart, each row a
// line, a power of ten as one, and the look of each stretch as its text attributes.
TEST_F(ScreenReader, ReadsTablesSuperscriptsAndTheLookOfTheText) {
    Course().Write("all.thr", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                              "{\\b\\fs32 \xd2\xe8\xef\xfb}\\par"
                              "\\trowd\\cellx2000\\cellx4000\\pard\\intbl \xd2\xe8\xef\\cell "
                              "\xd0\xe0\xe7\xec\xe5\xf0, \xe1\xe0\xe9\xf2\\cell\\row "
                              "\\trowd\\cellx2000\\cellx4000\\pard\\intbl long\\cell 4\\cell\\row "
                              "\\pard 9,2\\'b710{\\super 18}\\par}");
    const std::string main = startAndWait(env());
    ASSERT_FALSE(main.empty());
    clickEntry(main, 1);
    clickButton(main, 0);
    const std::string viewer = WaitWindow(kViewerTitle);
    ASSERT_FALSE(viewer.empty());
    const std::vector<Node> tree =
        treeWhen([&](const auto& t) { return find(t, "document frame", kViewerTitle); });
    keepTree("viewer");
    EXPECT_EQ(find(tree, "document frame", kViewerTitle)->text,
              "Типы\\nТип\\tРазмер, байт\\nlong\\t4\\n9,2·10^18\\n");
    const auto attributes = [&](const std::string& at) {
        return readTree({"--attributes", "document frame", kViewerTitle, at}).out;
    };
    const std::string heading = attributes("Типы");
    EXPECT_NE(heading.find("weight=bold"), std::string::npos) << heading;
    EXPECT_NE(heading.find("size=16"), std::string::npos) << heading;
    const std::string power = attributes("18");
    EXPECT_NE(power.find("super"), std::string::npos) << power;
    const std::string cell = attributes("long");
    EXPECT_NE(cell.find("family-name=Arial"), std::string::npos) << cell;
    EXPECT_EQ(cell.find("weight=bold"), std::string::npos) << cell;
    ASSERT_TRUE(KeyTo(viewer, "alt+F4"));
    ASSERT_TRUE(WaitGone(viewer));
    CloseAndExpectExit(main);
}

// The viewer's commands: a right click on the text shows them in Russian, Ctrl+P opens
// the print dialog, which Escape closes with nothing printed.
TEST_F(ScreenReader, TheViewersMenuAndItsPrintDialog) {
    const std::string main = startAndWait(env());
    ASSERT_FALSE(main.empty());
    clickEntry(main, 1);
    clickButton(main, 0);
    const std::string viewer = WaitWindow(kViewerTitle);
    ASSERT_FALSE(viewer.empty());
    WaitPainted(viewer, "viewer");
    const Geometry v = X().WindowGeometry(viewer);
    X().XChecked({"xdotool", "mousemove", std::to_string(v.x + 200), std::to_string(v.y + 150),
                  "click", "3"});
    // The menu is a popup, which Qt keeps out of the accessibility tree: it is seen drawn
    // over the cream text (its captions, which the widget tests check, in the screenshot).
    const QRect menuArea(v.x + 205, v.y + 155, 120, 80);
    ASSERT_TRUE(WaitFor([&] { return DarkestIn(Shot("context-menu"), menuArea) < 90; }))
        << "no menu appeared";
    ASSERT_TRUE(KeyTo(viewer, "Escape"));
    ASSERT_TRUE(WaitFor([&] { return DarkestIn(Shot("menu-closed"), menuArea) > 200; }));

    ASSERT_TRUE(KeyTo(viewer, "ctrl+p"));
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& name : {"Печать", "Print"}) {
            const auto ids = WindowsNamed(name);
            if (!ids.empty())
                dialog = ids.front();
        }
        return !dialog.empty();
    })) << "no print dialog";
    WaitPainted(dialog, "print-dialog");
    ASSERT_TRUE(KeyTo(dialog, "Escape"));
    ASSERT_TRUE(WaitGone(dialog));
    EXPECT_TRUE(X().IsViewable(viewer)) << "Escape in the dialog closed the viewer";
    EXPECT_EQ(RunCommand({"find", Course().Path(), "/tmp", "-maxdepth", "1", "-newer",
                          Course().Path() + "/Descript.map", "-name", "*.pdf"})
                  .out,
              "")
        << "a cancelled print wrote a file";
    ASSERT_TRUE(KeyTo(viewer, "alt+F4"));
    ASSERT_TRUE(WaitGone(viewer));
    CloseAndExpectExit(main);
}

TEST_F(ScreenReader, ReadsTheFailureBoxsText) {
    RunCommand({"rm", Course().Path() + "/Descript.map"});
    Start(env());
    const std::string box = WaitWindow("labdesk");
    ASSERT_FALSE(box.empty());
    const std::vector<Node> tree = treeWhen([&](const auto& t) {
        for (const Node& n : t)
            if (n.showing && (n.name.find("Cannot open file") != std::string::npos ||
                              n.text.find("Cannot open file") != std::string::npos))
                return true;
        return false;
    });
    DismissBox(box);
    const std::string main = WaitMainWindow();
    ASSERT_FALSE(main.empty());
    CloseAndExpectExit(main);
}

// The course search: Ctrl+F in the main window, a word typed, the second match opened in
// the viewer with its find field counting from it, then back to the same results.
TEST_F(ScreenReader, SearchesTheCourseOpensAMatchAndComesBackToTheResults) {
    Course().Write("all.tsk", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First needle here\\par"
                              "\\trowd\\cellx2000\\cellx4000 cell\\cell a NEEDLE in a table\\cell"
                              "\\row\\pard last Needle\\par}");
    const std::string main = startAndWait(env());
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(KeyTo(main, "ctrl+f"));
    const std::string search = WaitWindow("Поиск");
    ASSERT_FALSE(search.empty()) << "Ctrl+F opened no search window";
    WaitPainted(search, "search-window");
    for (const char* letter : {"n", "e", "e", "d", "l", "e"})
        ASSERT_TRUE(KeyTo(search, letter));
    const std::string tasks = "Индивидуальные задания: 3";
    // The list is named after the needle its results are for: those of "needle" itself.
    std::vector<Node> tree = treeWhen([&](const auto& t) {
        return find(t, "list", "Результаты поиска «needle»") && find(t, "list item", tasks);
    });
    ASSERT_TRUE(find(tree, "list item", "All three"));
    EXPECT_TRUE(find(tree, "list item", "a NEEDLE in a table"));
    Shot("results");

    // The document's row is selected; two steps down is its second match, in the table.
    ASSERT_TRUE(KeyTo(search, "Down"));
    ASSERT_TRUE(KeyTo(search, "Down"));
    ASSERT_TRUE(KeyTo(search, "Return"));
    const std::string viewer = WaitWindow(kViewerTitle);
    ASSERT_FALSE(viewer.empty()) << "the result opened no viewer";
    tree = treeWhen([&](const auto& t) { return find(t, "label", "2 из 3"); });
    EXPECT_TRUE(find(tree, "label", "2 из 3")) << "the find field does not count from the match";
    Shot("viewer-at-match");
    ASSERT_TRUE(KeyTo(viewer, "F3"));
    tree = treeWhen([&](const auto& t) { return find(t, "label", "3 из 3"); });
    ASSERT_TRUE(KeyTo(viewer, "alt+F4"));
    ASSERT_TRUE(WaitGone(viewer));

    // Back in the search window, its results still there; Escape closes it.
    tree = treeWhen([&](const auto& t) {
        return find(t, "list item", tasks) && find(t, "list item", "a NEEDLE in a table");
    });
    Shot("back-in-search");
    ASSERT_TRUE(KeyTo(search, "Escape"));
    ASSERT_TRUE(WaitGone(search)) << "Escape did not close the search window";
    CloseAndExpectExit(main);
}

// ----------------------------------------------------------------- high density

class XftDpi : public MainWindow {
protected:
    // The main window's and the About box's client sizes in one run.
    std::pair<QSize, QSize> windowSizes(const std::string& label) {
        const std::string main = startAndWait();
        if (main.empty())
            return {};
        const Geometry m = X().WindowGeometry(main);
        if (!KeyTo(main, "alt+Cyrillic_o"))
            return {};
        const std::string about = WaitWindow(kAboutTitle);
        if (about.empty())
            return {};
        WaitPainted(about, label);
        const Geometry a = X().WindowGeometry(about);
        KeyTo(about, "alt+F4");
        WaitGone(about);
        CloseAndExpectExit(main);
        return {QSize(m.width, m.height), QSize(a.width, a.height)};
    }
};

// A desktop's larger font setting (Xft.dpi 144, one and a half times the designed 96)
// enlarges the windows as a whole.
TEST_F(XftDpi, At144TheWindowsAreOneAndAHalfTimesTheirSize) {
    const auto [main96, about96] = windowSizes("about-at-96");
    ASSERT_FALSE(main96.isEmpty());
    ASSERT_EQ(main96.width(), kClientWidth);
    X().XChecked({"sh", "-c", "echo 'Xft.dpi: 144' | xrdb -nocpp -merge"});
    const auto [main144, about144] = windowSizes("about-at-144");
    ASSERT_FALSE(main144.isEmpty());
    for (const auto& [name, at96, at144] :
         {std::tuple{"main window", main96, main144}, std::tuple{"About box", about96, about144}}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(at144.width(), at96.width() * 1.5, 1.0);
        EXPECT_NEAR(at144.height(), at96.height() * 1.5, 2.0);
    }
}
