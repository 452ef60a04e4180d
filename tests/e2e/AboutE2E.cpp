// The About box in a real X server: opened from the menu by its Cyrillic access key,
// kept open by Enter while the memo has the focus, closed by Tab and Enter.

#include "MainWindowCase.h"

using namespace e2e;

namespace {
const std::string kAboutTitle = "About";
}

class About : public MainWindow {
protected:
    // Starts the program and opens the About box by its access key; the box's window id
    // once its frame is known, or "" (the main window's id is left in mainId).
    std::string openFramedAbout() {
        mainId = startAndWait();
        if (mainId.empty())
            return {};
        if (!Focus(mainId))
            return {};
        X().Key("alt+Cyrillic_o");
        const std::string id = WaitWindow(kAboutTitle);
        if (id.empty())
            return id;
        if (!WaitFor([&] { return X().WindowFrameExtents(id).has_value(); })) {
            Diagnose("timeout-waiting-for-frame");
            ADD_FAILURE() << "openbox did not frame the About box";
        }
        WaitPainted(id, "about-opened");
        return id;
    }
    std::string mainId;
};

TEST_F(About, OpensByAccessKeyEnterStaysTabEnterCloses) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_ABOUT, "the About box");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    // Alt with the Cyrillic "О" of "&Об авторах" (the harness puts it on a spare keycode).
    X().Key("alt+Cyrillic_o");
    const std::string id = WaitWindow(kAboutTitle);
    ASSERT_FALSE(id.empty()) << "Alt+О did not open the About box";
    WaitPainted(id, "about-opened");

    KeyTo(id, "Return");
    EXPECT_TRUE(HoldsFor([&] { return X().IsViewable(id); }, 1s))
        << "Enter closed the About box although the memo has the focus";
    KeyTo(id, "Tab");
    KeyTo(id, "Return");
    ASSERT_TRUE(WaitGone(id)) << "Tab, Enter did not close the About box";
    Shot("about-closed");
    CloseAndExpectExit(main);
}

TEST_F(About, MovedClosedByItsCloseBoxAndReopenedWhereLeft) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_ABOUT, "the About box");
    const std::string id = openFramedAbout();
    ASSERT_FALSE(id.empty());
    const std::string& main = mainId;
    const Geometry g = X().WindowGeometry(id);
    const FrameExtents f = *X().WindowFrameExtents(id);

    // Moved by openbox: a drag of its title bar.
    const int dx = 90, dy = 60;
    X().Drag(g.x + 60, g.y - f.top / 2, g.x + 60 + dx, g.y - f.top / 2 + dy);
    ASSERT_TRUE(WaitFor([&] {
        const Geometry m = X().WindowGeometry(id);
        return m.x == g.x + dx && m.y == g.y + dy;
    })) << "the title bar drag did not move the About box";
    Shot("about-moved");

    X().Click(g.x + dx + g.width + f.right - 11, g.y + dy - f.top + 10); // the close box
    ASSERT_TRUE(WaitGone(id)) << "the close box did not close the About box";
    EXPECT_TRUE(WaitFor([&] { return X().ActiveWindow() == main; }))
        << "the main window is not active again";

    KeyTo(main, "alt+Cyrillic_o");
    ASSERT_TRUE(WaitFor([&] { return X().IsViewable(id); })) << "the About box did not open again";
    WaitPainted(id, "about-reopened");
    const Geometry again = X().WindowGeometry(id);
    EXPECT_EQ(again.x, g.x + dx) << "not where it was left";
    EXPECT_EQ(again.y, g.y + dy) << "not where it was left";
    KeyTo(id, "Tab");
    KeyTo(id, "Return");
    ASSERT_TRUE(WaitGone(id));
    CloseAndExpectExit(main);
}

TEST_F(About, IsCentredOnTheScreenByItsOuterSizeAtFirst) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_ABOUT, "the About box");
    const std::string id = openFramedAbout();
    ASSERT_FALSE(id.empty());
    const std::string& main = mainId;
    const auto centred = [&] {
        const Geometry g = X().WindowGeometry(id);
        const FrameExtents f = *X().WindowFrameExtents(id);
        return g.x - f.left == (X().Width() - (g.width + f.left + f.right)) / 2 &&
               g.y - f.top == (X().Height() - (g.height + f.top + f.bottom)) / 2;
    };
    // Centred, and still so after a moment: a late re-centring would move it.
    WaitFor(centred, 2s);
    HoldsFor(centred, 500ms);
    const Geometry g = X().WindowGeometry(id);
    const FrameExtents f = *X().WindowFrameExtents(id);
    const int outerW = g.width + f.left + f.right, outerH = g.height + f.top + f.bottom;
    Shot("about-placed");
    EXPECT_EQ(g.x - f.left, (X().Width() - outerW) / 2);
    EXPECT_EQ(g.y - f.top, (X().Height() - outerH) / 2)
        << "client at (" << g.x << ", " << g.y << ") " << g.width << " x " << g.height
        << ", frame extents " << f.left << "," << f.right << "," << f.top << "," << f.bottom;
    KeyTo(id, "Tab");
    KeyTo(id, "Return");
    ASSERT_TRUE(WaitGone(id));
    CloseAndExpectExit(main);
}
