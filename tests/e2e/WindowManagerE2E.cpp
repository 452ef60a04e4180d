// The viewer and the About box as a Linux desktop sees them: transient dialogs of the
// main window, out of the task bar and the switcher; a modal window that the window
// manager iconifies comes back; a close request for the main window while one is up ends
// the program; a maximise in one direction maximises the whole window.

#include "MainWindowCase.h"

#include <cstdio>

using namespace e2e;

namespace {

std::string hexId(const std::string& decimal) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%lx", std::stoul(decimal));
    return buffer;
}

enum class Secondary { Viewer, About };

void PrintTo(Secondary s, std::ostream* os) {
    *os << (s == Secondary::Viewer ? "viewer" : "about");
}

} // namespace

class WindowManager : public MainWindow {
protected:
    // Opens the viewer (the theory of "All three") or the About box (Alt+О) over the main
    // window; the window's id, or "".
    std::string open(const std::string& main, Secondary which) {
        if (which == Secondary::Viewer) {
            clickEntry(main, 1);
            WaitFor([&] {
                return enabledButtons(main, "selected") == std::vector<bool>{true, true, true};
            });
            clickButton(main, 0);
            return WaitWindow("All three"); // the viewer is named by its lab
        }
        if (!Focus(main) || !KeyTo(main, "alt+Cyrillic_o"))
            return {};
        return WaitWindow("About");
    }

    // Closes the window by a close request from the window manager, as Alt+F4 does.
    void closeByWindowManager(const std::string& id) {
        X().XChecked({"wmctrl", "-i", "-c", hexId(id)});
    }

    // Ends the case by a close request for the main window: the program ends with code 0.
    void closeMainAndExpectExit(const std::string& main) {
        closeByWindowManager(main);
        const auto code = WaitExit();
        ASSERT_TRUE(code.has_value()) << "the program did not end";
        EXPECT_EQ(*code, 0);
    }

    void expectSecondary(const std::string& main, const std::string& id, const std::string& what) {
        EXPECT_NE(X().Property(id, "WM_TRANSIENT_FOR").find(hexId(main)), std::string::npos)
            << what << ": " << X().Property(id, "WM_TRANSIENT_FOR");
        EXPECT_NE(X().Property(id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"),
                  std::string::npos)
            << what << ": " << X().Property(id, "_NET_WM_WINDOW_TYPE");
        const std::string state = X().Property(id, "_NET_WM_STATE");
        EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos)
            << what << ": " << state;
        EXPECT_NE(state.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos)
            << what << ": " << state;
    }
};

class SecondaryWindow : public WindowManager, public ::testing::WithParamInterface<Secondary> {};

// Shown twice: the window manager drops the window's state when it is hidden.
TEST_P(SecondaryWindow, IsATransientDialogOutOfTheTaskBarAndTheSwitcher) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_VIEWER && LABDESK_E2E_ABOUT, "the viewer and the About box");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    for (const char* showing : {"first showing", "second showing"}) {
        const std::string id = open(main, GetParam());
        ASSERT_FALSE(id.empty()) << showing;
        expectSecondary(main, id, showing);
        closeByWindowManager(id);
        ASSERT_TRUE(WaitGone(id)) << showing;
    }
    closeMainAndExpectExit(main);
}

// A task bar's Close, or any close request for the main window, while a modal window is
// up: the modal window closes as cancelled and the program ends with code 0.
TEST_P(SecondaryWindow, AMainWindowCloseRequestEndsTheProgram) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_VIEWER && LABDESK_E2E_ABOUT, "the viewer and the About box");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    const std::string id = open(main, GetParam());
    ASSERT_FALSE(id.empty());
    closeByWindowManager(main);
    const auto code = WaitExit();
    ASSERT_TRUE(code.has_value()) << "the close request was ignored";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, SecondaryWindow,
                         ::testing::Values(Secondary::Viewer, Secondary::About),
                         [](const auto& info) {
                             return info.param == Secondary::Viewer ? "Viewer" : "About";
                         });

// openbox offers the About box a minimise although its Motif hints ask for none, and any
// client may unmap a window. Whatever becomes of the About box, activating the main window
// brings it back, and the program answers.
class ModalWindowGone : public WindowManager, public ::testing::WithParamInterface<std::string> {};

TEST_P(ModalWindowGone, TheAboutBoxComesBackWhenTheMainWindowIsActivated) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_ABOUT, "the About box");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    const std::string id = open(main, Secondary::About);
    ASSERT_FALSE(id.empty());
    X().XChecked({"xdotool", GetParam(), "--sync", id});
    Shot("gone");
    X().Activate(main);
    ASSERT_TRUE(WaitFor([&] { return X().IsViewable(id); })) << "the About box did not come back";
    expectSecondary(main, id, "back");
    Shot("back");
    ASSERT_TRUE(KeyTo(id, "Tab"));
    ASSERT_TRUE(KeyTo(id, "Return")); // OK
    ASSERT_TRUE(WaitGone(id));
    closeMainAndExpectExit(main);
}

INSTANTIATE_TEST_SUITE_P(Each, ModalWindowGone, ::testing::Values("windowminimize", "windowunmap"),
                         [](const auto& info) {
                             return info.param == "windowminimize" ? "Minimised" : "Unmapped";
                         });

// A middle click on openbox's maximise button maximises vertically only, a right click
// horizontally only: the window takes its maximised shape, and the same click again
// brings the normal one back.
class PartialMaximise : public WindowManager, public ::testing::WithParamInterface<int> {};

TEST_P(PartialMaximise, TogglesTheWholeMaximisedState) {
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    clickEntry(id, 1); // all three buttons enabled: their captions show the layout
    ASSERT_TRUE(WaitFor([&] {
        return enabledButtons(id, "selected") == std::vector<bool>{true, true, true};
    }));
    const auto clickMaximise = [&] {
        const Geometry g = X().WindowGeometry(id);
        const FrameExtents f = *X().WindowFrameExtents(id);
        X().Click(g.x + g.width + f.right - 11 - 16, g.y - f.top + 10, GetParam());
    };
    clickMaximise();
    ASSERT_TRUE(WaitFor([&] {
        const Geometry g = X().WindowGeometry(id);
        return X().IsMaximised(id) && g.width == X().Width() && g.x == 0;
    })) << "not maximised: "
        << X().Property(id, "_NET_WM_STATE");
    // The layout follows: the button row is 36 pixels high at the client's bottom.
    ASSERT_TRUE(WaitFor([&] {
        const Geometry g = X().WindowGeometry(id);
        const QImage s = Shot("maximised");
        const QRect caption = onScreen(id, buttonRects(g.width, g.height - menuBar_, 12)[0]);
        return DarkestIn(s, caption.adjusted(4, 4, -4, -4)) < 120;
    })) << "the maximised layout is not shown";

    clickMaximise(); // now the restore button
    ASSERT_TRUE(WaitFor([&] {
        const Geometry g = X().WindowGeometry(id);
        return !X().IsMaximised(id) && g.width == kClientWidth &&
               g.height - menuBar_ == kClientHeight &&
               X().Property(id, "_NET_WM_STATE").find("MAXIMIZED") == std::string::npos;
    })) << "not restored: "
        << X().Property(id, "_NET_WM_STATE");
    Shot("restored");
    closeMainAndExpectExit(id);
}

INSTANTIATE_TEST_SUITE_P(Each, PartialMaximise, ::testing::Values(2, 3), [](const auto& info) {
    return info.param == 2 ? "VerticalByMiddleClick" : "HorizontalByRightClick";
});
