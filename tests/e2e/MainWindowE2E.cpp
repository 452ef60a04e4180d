// The main window in a real X server under openbox: placement, selection by mouse and
// keyboard, maximise and restore, and every way of ending the program.

#include "MainWindowCase.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <cstdlib>
#include <functional>

using namespace e2e;

TEST_F(MainWindow, ShowsItsCaptionAndClientSize) {
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    const Geometry g = X().WindowGeometry(id);
    EXPECT_EQ(g.width, kClientWidth);
    EXPECT_EQ(g.height - menuBar_, kClientHeight) << "menu bar measured " << menuBar_;
    const auto frame = X().WindowFrameExtents(id);
    ASSERT_TRUE(frame.has_value());
    EXPECT_GT(frame->top, 0) << "openbox gives the window a title bar";
    CloseAndExpectExit(id);
}

TEST_F(MainWindow, IsCentredOnTheScreenByItsOuterSize) {
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    // Give a late re-centring its chance.
    const auto settled = [&] {
        const Geometry g = X().WindowGeometry(id);
        const auto f = X().WindowFrameExtents(id);
        const int outerW = g.width + f->left + f->right;
        const int outerH = g.height + f->top + f->bottom;
        return g.x - f->left == (X().Width() - outerW) / 2 &&
               g.y - f->top == (X().Height() - outerH) / 2;
    };
    WaitFor(settled, 2s);
    const Geometry g = X().WindowGeometry(id);
    const FrameExtents f = *X().WindowFrameExtents(id);
    const int outerW = g.width + f.left + f.right, outerH = g.height + f.top + f.bottom;
    Shot("placed");
    EXPECT_EQ(g.x - f.left, (X().Width() - outerW) / 2);
    EXPECT_EQ(g.y - f.top, (X().Height() - outerH) / 2)
        << "client at (" << g.x << ", " << g.y << ") " << g.width << " x " << g.height
        << ", frame extents " << f.left << "," << f.right << "," << f.top << "," << f.bottom;
    CloseAndExpectExit(id);
}

TEST_F(MainWindow, SelectingWithMouseAndKeyboardSetsTheButtons) {
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(enabledButtons(id, "nothing-selected"), (std::vector<bool>{false, false, false}));

    clickEntry(id, 0); // theory only
    EXPECT_TRUE(WaitFor([&] {
        return enabledButtons(id, "only-theory") == std::vector<bool>{true, false, false};
    })) << "after clicking \"Only theory\"";

    KeyTo(id, "Down"); // all three
    EXPECT_TRUE(WaitFor([&] {
        return enabledButtons(id, "all-three") == std::vector<bool>{true, true, true};
    })) << "after Down to \"All three\"";

    KeyTo(id, "Down"); // none: its theory name is a folder
    EXPECT_TRUE(WaitFor([&] {
        return enabledButtons(id, "none") == std::vector<bool>{false, false, false};
    })) << "after Down to \"None\"";

    clickEntry(id, 1);
    EXPECT_TRUE(WaitFor([&] {
        return enabledButtons(id, "all-three-by-mouse") == std::vector<bool>{true, true, true};
    })) << "after clicking \"All three\"";
    CloseAndExpectExit(id);
}

TEST_F(MainWindow, TheListHasTheFocusAtStart) {
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(Focus(id));
    // Tab with all buttons disabled stays in the list, and Down there selects a lab:
    // the first or the second, as the list control puts its caret (the buttons then show
    // "Only theory" or "All three").
    KeyTo(id, "Tab");
    KeyTo(id, "Down");
    EXPECT_TRUE(WaitFor([&] {
        const auto b = enabledButtons(id, "selected-by-keyboard");
        return b == std::vector<bool>{true, false, false} ||
               b == std::vector<bool>{true, true, true};
    })) << "the keys did not reach the list";
    CloseAndExpectExit(id);
}

// Selecting a lab and then trying to clear the selection: the highlight stays, and the
// document button opens that lab's theory (it used to read catalogue line -1 and crash).
TEST_F(MainWindow, NoClickOrKeyClearsTheSelection) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_VIEWER, "the document viewer");
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    const QRect first = onScreen(id, QRect(4, 17, 100, 13));
    const QPoint below = onScreen(id, QRect(40, 17 + 13 * 3 + 20, 1, 1)).topLeft();
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"click-below-the-entries", [&] { X().Click(below.x(), below.y()); }},
        {"ctrl-click-on-the-entry",
         [&] {
             X().MoveMouse(first.center().x() + 20, first.center().y()); // the pointer moves
             ASSERT_TRUE(X().WaitForInputFocus(id));
             X().XChecked({"xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
         }},
        {"ctrl-space", [&] { KeyTo(id, "ctrl+space"); }},
    };
    for (const auto& way : ways) {
        // Named, not bound: C++17 lets no lambda capture a structured binding (clang holds to it).
        const std::string& label = way.first;
        const std::function<void()>& clear = way.second;
        clickEntry(id, 0); // theory only
        ASSERT_TRUE(WaitFor([&] {
            return enabledButtons(id, label + "-selected") == std::vector<bool>{true, false, false};
        })) << label;
        clear();
        // The press reaches the program after the input above, in the order it was sent.
        clickButton(id, 0);
        const std::string viewer = WaitWindow("Only theory"); // named by its lab
        ASSERT_FALSE(viewer.empty()) << label << ": no viewer";
        const Geometry v = X().WindowGeometry(viewer);
        X().Click(v.x + 581 + 30, v.y + 2 + 9); // "Закрыть"
        ASSERT_TRUE(WaitGone(viewer)) << label;
    }
    CloseAndExpectExit(id);
}

namespace {

// The ink width of a caption drawn in "Liberation Sans" (the stand-in for the design's
// "MS Sans Serif") at the given pixel size, rendered here for comparison.
int referenceInkWidth(const QString& text, int pixels, bool bold) {
    static std::unique_ptr<QGuiApplication> app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "e2e";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    QImage image(600, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(10, 40, text);
    p.end();
    return InkBox(image, image.rect(), 128).width();
}

const QString kTheoryCaption = QString::fromUtf8("Теоретические сведения");
const QString kFirstEntry = QStringLiteral("Only theory");

} // namespace

class MainWindowLayout : public MainWindow {
protected:
    // The layout a student sees for a client of cw x ch with list font s points and a
    // window font of fontPx pixels: three buttons touching along the bottom (each with
    // its edge where the size handler puts it) and a caption of that font. Waits for it,
    // since a window manager's resize is painted a moment after it is announced, then
    // reports what still differs.
    void expectLayout(const std::string& id, int s, int fontPx, bool bold,
                      const std::string& label) {
        std::vector<std::string> differences;
        WaitFor([&] {
            differences = layoutDifferences(id, s, fontPx, bold, X().Screenshot(probe()));
            return differences.empty();
        });
        std::remove(probe().c_str());
        Shot(label);
        for (const std::string& d : differences)
            ADD_FAILURE() << d << " (" << label << ")";
    }

    std::vector<std::string> layoutDifferences(const std::string& id, int s, int fontPx, bool bold,
                                               const QImage& shot) {
        std::vector<std::string> out;
        const auto note = [&](bool ok, const std::string& what) {
            if (!ok)
                out.push_back(what);
        };
        const Geometry g = X().WindowGeometry(id);
        const int cw = g.width, ch = g.height - menuBar_;
        const auto rects = buttonRects(cw, ch, s);
        for (size_t i = 0; i < rects.size(); ++i) {
            const QRect r = onScreen(id, rects[i]);
            const std::string button = "button " + std::to_string(i + 1) + ": ";
            // The button's face differs from the window's face just inside its top edge
            // and matches it just above (the 1-pixel gap below the group box).
            const int above = Luma(shot.pixel(r.center().x(), r.top() - 1));
            const int edge = Luma(shot.pixel(r.center().x(), r.top()));
            note(std::abs(edge - above) > 20,
                 button + "no top edge at client y " + std::to_string(rects[i].top()));
            // Its left border on its left column, its bottom border on the client's last row.
            const int mid = r.center().y();
            note(Luma(shot.pixel(r.left(), mid)) < Luma(shot.pixel(r.left() + 4, mid)) - 20,
                 button + "no left edge at client x " + std::to_string(rects[i].left()));
            note(Luma(shot.pixel(r.center().x(), r.bottom())) <
                     Luma(shot.pixel(r.center().x(), r.bottom() - 4)) - 20,
                 button + "not down to the client's bottom");
        }
        const std::string font = std::to_string(fontPx) + " px " + (bold ? "bold" : "regular");
        const QRect caption = InkBox(shot, onScreen(id, rects[0].adjusted(3, 3, -3, -3)), 100);
        const int captionWidth = referenceInkWidth(kTheoryCaption, fontPx, bold);
        note(std::abs(caption.width() - captionWidth) <= 3,
             "caption of the first button, " + font + ": ink " + std::to_string(caption.width()) +
                 " wide, expected " + std::to_string(captionWidth));
        // The list's first entry (not selected: black on white), in its first row only.
        const QRect entry = InkBox(shot, onScreen(id, QRect(4, 17, cw - 30, fontPx)), 100);
        const int entryWidth = referenceInkWidth(kFirstEntry, fontPx, bold);
        note(std::abs(entry.width() - entryWidth) <= 2,
             "first list entry, " + font + ": ink " + std::to_string(entry.width()) +
                 " wide, expected " + std::to_string(entryWidth));
        return out;
    }

    std::string probe() const { return caseDir_ + "/.layout-probe.png"; }

    std::string selectAllThree(const std::string& id) {
        clickEntry(id, 1);
        WaitFor([&] {
            return enabledButtons(id, "selected") == std::vector<bool>{true, true, true};
        });
        return id;
    }

    void maximiseButton(const std::string& id) {
        const Geometry g = X().WindowGeometry(id);
        const FrameExtents f = *X().WindowFrameExtents(id);
        // openbox's default theme: iconify, maximise, close at the title bar's right end.
        X().Click(g.x + g.width + f.right - 11 - 16, g.y - f.top + 10);
    }
};

TEST_F(MainWindowLayout, MaximiseEnlargesAndRestoreBringsTheNormalLayoutBack) {
    const std::string id = selectAllThree(startAndWait());
    ASSERT_FALSE(id.empty());
    expectLayout(id, 8, 11, false, "normal");

    maximiseButton(id);
    ASSERT_TRUE(WaitFor([&] { return X().IsMaximised(id); })) << "openbox did not maximise";
    ASSERT_TRUE(WaitFor([&] { return X().WindowGeometry(id).width == X().Width(); }));
    const Geometry m = X().WindowGeometry(id);
    EXPECT_EQ(m.x, 0);
    expectLayout(id, 12, 16, true, "maximised");

    maximiseButton(id); // now the restore button
    ASSERT_TRUE(WaitFor([&] { return !X().IsMaximised(id); }));
    ASSERT_TRUE(WaitFor([&] { return X().WindowGeometry(id).width == kClientWidth; }));
    const Geometry n = X().WindowGeometry(id);
    EXPECT_EQ(n.height - menuBar_, kClientHeight);
    expectLayout(id, 8, 11, false, "restored");
    CloseAndExpectExit(id);
}

TEST_F(MainWindowLayout, StartedMaximisedOpensWithTheEnlargedLayout) {
    const std::string id = startAndWait({{"LABDESK_SHOW", "maximized"}});
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(X().IsMaximised(id));
    EXPECT_EQ(X().WindowGeometry(id).width, X().Width());
    selectAllThree(id);
    expectLayout(id, 12, 16, true, "started-maximised");
    CloseAndExpectExit(id);
}

// Every way of closing the main window ends the program at once with exit code 0.
enum class CloseBy { ExitItemMouse, ExitItemAccessKey, CloseBox, AltF4 };

void PrintTo(CloseBy c, std::ostream* os) {
    *os << int(c);
}

class MainWindowClose : public MainWindow, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(MainWindowClose, EndsTheProgramWithExitCodeZero) {
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    const Geometry g = X().WindowGeometry(id);
    const FrameExtents f = *X().WindowFrameExtents(id);
    ASSERT_TRUE(Focus(id));
    switch (GetParam()) {
    case CloseBy::ExitItemMouse: {
        // "Выход" is the second caption of the menu bar: the second run of ink columns
        // (words of one caption are closer than captions are to each other).
        const QImage s = Shot("menu-bar");
        std::vector<std::pair<int, int>> runs;
        for (int x = g.x + 2; x < g.x + g.width / 2; ++x) {
            if (DarkestIn(s, QRect(x, g.y + 2, 1, menuBar_ - 5)) >= 100)
                continue;
            if (runs.empty() || x - runs.back().second > 8)
                runs.push_back({x, x});
            else
                runs.back().second = x;
        }
        ASSERT_GE(runs.size(), 2u) << "no second menu caption found";
        const int target = (runs[1].first + runs[1].second) / 2;
        X().Click(target, g.y + menuBar_ / 2);
        break;
    }
    case CloseBy::ExitItemAccessKey:
        KeyTo(id, "alt+Cyrillic_ve");
        break;
    case CloseBy::CloseBox:
        X().Click(g.x + g.width + f.right - 11, g.y - f.top + 10);
        break;
    case CloseBy::AltF4:
        KeyTo(id, "alt+F4");
        break;
    }
    const auto code = WaitExit(5s);
    ASSERT_TRUE(code.has_value()) << "the program did not end";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, MainWindowClose,
                         ::testing::Values(CloseBy::ExitItemMouse, CloseBy::ExitItemAccessKey,
                                           CloseBy::CloseBox, CloseBy::AltF4),
                         [](const auto& info) {
                             switch (info.param) {
                             case CloseBy::ExitItemMouse:
                                 return "ExitItemByMouse";
                             case CloseBy::ExitItemAccessKey:
                                 return "ExitItemByAltVe";
                             case CloseBy::CloseBox:
                                 return "CloseBox";
                             case CloseBy::AltF4:
                                 return "AltF4";
                             }
                             return "unknown";
                         });

// The sample course as the build lays it out: lab 5 has no review questions, lab 6 lives
// in a sub-folder ("labs\lab6" in the catalogue).
class SampleCourse : public MainWindow {
protected:
    void SetUp() override {
        ProgramCase::SetUp();
        Course().CopyFrom(LABDESK_COURSE_DIR);
    }
};

TEST_F(SampleCourse, ListsItsLabsAndSetsTheButtonsFromItsFiles) {
    const std::string id = startAndWait();
    ASSERT_FALSE(id.empty());
    clickEntry(id, 4); // lab 5
    EXPECT_TRUE(WaitFor([&] {
        return enabledButtons(id, "lab5") == std::vector<bool>{true, true, false};
    })) << "lab 5: theory and tasks only";
    KeyTo(id, "Down"); // lab 6, in labs/
    EXPECT_TRUE(WaitFor([&] {
        return enabledButtons(id, "lab6") == std::vector<bool>{true, true, true};
    })) << "lab 6 in its sub-folder";
    KeyTo(id, "Home");
    EXPECT_TRUE(WaitFor([&] {
        return enabledButtons(id, "lab1") == std::vector<bool>{true, true, true};
    })) << "lab 1";
    CloseAndExpectExit(id);
}

TEST_F(MainWindow, StartedMinimisedIsIconicAndRestoresToTheNormalState) {
    Start({{"LABDESK_SHOW", "minimized"}});
    // The window manager has taken the window on once it carries WM_STATE.
    std::string id;
    ASSERT_TRUE(WaitFor([&] {
        const auto ids = X().FindWindows("^" + kMainTitle + "$", XSession::Mapped::Any);
        id = ids.empty() ? std::string() : ids.front();
        return !id.empty() &&
               X().Property(id, "WM_STATE").find("window state") != std::string::npos;
    })) << "the main window never reached the window manager";
    // Iconic from the start, and it stays so: nothing maps it a moment later.
    EXPECT_TRUE(HoldsFor(
        [&] {
            return X().Property(id, "WM_STATE").find("Iconic") != std::string::npos &&
                   !X().IsViewable(id);
        },
        500ms))
        << X().Property(id, "WM_STATE") << "\n"
        << X().Property(id, "WM_HINTS");
    Shot("started");

    X().Activate(id); // as a task bar would: openbox maps it again
    ASSERT_TRUE(WaitFor([&] { return X().IsViewable(id); })) << "not restored";
    const QImage restoredShot = WaitPainted(id, "restored");
    for (int i = 0; i < 20; ++i) {
        const Geometry q = X().WindowGeometry(id);
        std::printf("geom %d %d %d %d\n", q.x, q.y, q.width, q.height);
    }
    menuBar_ = MenuBarHeight(restoredShot, X().WindowGeometry(id));
    EXPECT_FALSE(X().IsMaximised(id));
    const Geometry g = X().WindowGeometry(id);
    EXPECT_EQ(g.width, kClientWidth);
    EXPECT_EQ(g.height - menuBar_, kClientHeight);
    CloseAndExpectExit(id);
}
