// The document viewer in a real X server: borderless and centred at its first showing,
// moved by a real mouse drag of its title strip, closed by "Закрыть" and by Alt+F4 but
// not by Escape, and shown again where it was left.

#include "MainWindowCase.h"

using namespace e2e;

namespace {

// The viewer has no title bar; its window text is the designed one.
const std::string kViewerTitle = "Form1";
constexpr int kViewerWidth = 643;
constexpr int kViewerHeight = 365;

} // namespace

class Viewer : public MainWindow {
protected:
    // Opens the theory of "All three" and returns the viewer's id.
    std::string openTheory(const std::string& main, const std::string& label) {
        clickEntry(main, 1);
        WaitFor([&] {
            return enabledButtons(main, "selected") == std::vector<bool>{true, true, true};
        });
        clickButton(main, 0);
        const std::string id = WaitWindow(kViewerTitle);
        if (!id.empty())
            WaitPainted(id, label);
        return id;
    }

    // Stays up: nothing closes it within a generous moment.
    bool staysOpen(const std::string& id) {
        return HoldsFor([&] { return X().IsViewable(id); }, 1s);
    }
};

TEST_F(Viewer, OpensCentredDragsClosesAndReopensWhereLeft) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_VIEWER, "the document viewer");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    const std::string id = openTheory(main, "viewer-opened");
    ASSERT_FALSE(id.empty());

    const Geometry g = X().WindowGeometry(id);
    EXPECT_EQ(g.width, kViewerWidth);
    EXPECT_EQ(g.height, kViewerHeight);
    EXPECT_EQ(g.x, (X().Width() - kViewerWidth) / 2);   // 190 on 1024 x 768
    EXPECT_EQ(g.y, (X().Height() - kViewerHeight) / 2); // 201
    const auto frame = X().WindowFrameExtents(id);
    if (frame) {
        EXPECT_EQ(frame->top + frame->left + frame->right + frame->bottom, 0) << "a frame";
    }

    // A real drag of the title strip, away from the close button.
    const int dx = -120, dy = 75;
    X().Drag(g.x + 200, g.y + 10, g.x + 200 + dx, g.y + 10 + dy);
    ASSERT_TRUE(WaitFor([&] {
        const Geometry m = X().WindowGeometry(id);
        return m.x == g.x + dx && m.y == g.y + dy;
    })) << "after the drag the viewer is at ("
        << X().WindowGeometry(id).x << ", " << X().WindowGeometry(id).y << "), expected ("
        << g.x + dx << ", " << g.y + dy << ")";
    Shot("viewer-dragged");

    // "Закрыть" at the strip's right end (581, 2, 60 x 18 in the window).
    X().Click(g.x + dx + 581 + 30, g.y + dy + 2 + 9);
    ASSERT_TRUE(WaitGone(id)) << "\"Закрыть\" did not close the viewer";
    EXPECT_TRUE(WaitFor([&] { return X().ActiveWindow() == main; }))
        << "the main window is not active again";

    clickButton(main, 0);
    ASSERT_TRUE(WaitFor([&] { return X().IsViewable(id); })) << "the viewer did not open again";
    WaitPainted(id, "viewer-reopened");
    const Geometry again = X().WindowGeometry(id);
    EXPECT_EQ(again.x, g.x + dx) << "not where it was left";
    EXPECT_EQ(again.y, g.y + dy) << "not where it was left";

    ASSERT_TRUE(Focus(id));
    KeyTo(id, "Escape");
    EXPECT_TRUE(staysOpen(id)) << "Escape closed the viewer";
    KeyTo(id, "Return");
    EXPECT_TRUE(staysOpen(id)) << "Enter closed the viewer";

    ASSERT_TRUE(KeyTo(id, "alt+F4"));
    ASSERT_TRUE(WaitGone(id)) << "Alt+F4 did not close the viewer";
    Shot("viewer-closed");
    CloseAndExpectExit(main);
}

TEST_F(Viewer, BlocksTheMainWindowWhileShown) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_VIEWER, "the document viewer");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    const std::string id = openTheory(main, "viewer-opened");
    ASSERT_FALSE(id.empty());
    // A click on the main window's list selects nothing and leaves the viewer up.
    clickEntry(main, 0);
    EXPECT_TRUE(staysOpen(id));
    ASSERT_TRUE(Focus(id));
    X().Key("alt+F4");
    ASSERT_TRUE(WaitGone(id)) << "Alt+F4 did not close the viewer";
    EXPECT_EQ(enabledButtons(main, "after-viewer"), (std::vector<bool>{true, true, true}))
        << "the click on the blocked list changed the selection";
    CloseAndExpectExit(main);
}
