// The document viewer in a real X server: borderless and centred at its first showing,
// moved by a real mouse drag of its title strip, closed by "Закрыть" and by Alt+F4 but
// not by Escape, and shown again where it was left.

#include "MainWindowCase.h"

using namespace e2e;

namespace {

// The viewer has no title bar; its window is named by the lab it shows.
const std::string kViewerTitle = "All three";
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

namespace {
// Fusion's selection colour, in which the current match is drawn.
bool IsSelectionBlue(QRgb c) {
    return qBlue(c) > 150 && qBlue(c) > qRed(c) + 80;
}
QRect SelectionBox(const QImage& shot, const QRect& rect) {
    QRect box;
    const QRect r = rect.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsSelectionBlue(shot.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

TEST_F(Viewer, ZoomsByCtrlWheelAndFindsAWordAsItIsTyped) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_VIEWER, "the document viewer");
    const std::string main = startAndWait();
    ASSERT_FALSE(main.empty());
    const std::string id = openTheory(main, "viewer-opened");
    ASSERT_FALSE(id.empty());
    const Geometry g = X().WindowGeometry(id);
    const QRect text(g.x + 1, g.y + 23, 641, 341);
    const QRect field(g.x + 337, g.y + 2, 240, 18);
    const QImage before = Shot("before-zoom");
    const QRect ink = InkBox(before, text, 100);
    ASSERT_GT(ink.height(), 5);
    EXPECT_GT(DarkestIn(before, field), 200) << "no find field before Ctrl+F";

    // Four notches with Ctrl held: 150 %.
    ASSERT_TRUE(Focus(id));
    X().MoveMouse(text.center().x(), text.center().y());
    X().XChecked({"xdotool", "keydown", "ctrl", "click", "--repeat", "4", "--delay", "40", "4",
                  "keyup", "ctrl"});
    const std::string probe = caseDir_ + "/.zoom.png";
    // Waits for what the screen must come to show; on timeout records why and fails.
    auto waitScreen = [&](const std::string& label, auto shows) {
        if (WaitFor([&] { return shows(X().Screenshot(probe)); }))
            return true;
        Diagnose("timeout-" + label);
        return false;
    };
    EXPECT_TRUE(waitScreen("text-not-zoomed", [&](const QImage& s) {
        return InkBox(s, text, 100).height() * 10 >= ink.height() * 14;
    })) << "the text did not grow";
    Shot("zoomed");

    // Ctrl+F, then the word letter by letter: the match grows to the whole word.
    ASSERT_TRUE(KeyTo(id, "ctrl+f"));
    EXPECT_TRUE(waitScreen("no-find-field", [&](const QImage& s) {
        return DarkestIn(s, field) < 100;
    })) << "no find field after Ctrl+F";
    for (const char* letter : {"p", "l", "a", "i", "n"})
        ASSERT_TRUE(KeyTo(id, letter));
    QRect found;
    EXPECT_TRUE(waitScreen("word-not-marked",
                           [&](const QImage& s) {
                               found = SelectionBox(s, text);
                               return found.width() >= 40;
                           }))
        << "the typed word is not marked in the selection colour (box " << found.width() << " x "
        << found.height() << ")";
    Shot("found");

    ASSERT_TRUE(KeyTo(id, "Escape"));
    EXPECT_TRUE(waitScreen("find-field-stayed", [&](const QImage& s) {
        return DarkestIn(s, field) > 200;
    })) << "Escape did not close the find field";
    EXPECT_TRUE(staysOpen(id)) << "Escape closed the viewer";
    std::remove(probe.c_str());
    ASSERT_TRUE(KeyTo(id, "alt+F4"));
    ASSERT_TRUE(WaitGone(id));
    CloseAndExpectExit(main);
}
