// Start-up failures as the student meets them: the failure boxes come before the main
// window, each captioned with the application title formed from the executable's name.

#include "ProgramCase.h"

using namespace e2e;

namespace {

// "labdesk": everything after the first character lower-cased, the first kept as it is.
const std::string kDefaultTitle = "labdesk";

// A box's picture inside its client window, for comparing two boxes' contents.
QImage boxImage(XSession& x, const QImage& shot, const std::string& id) {
    return shot.copy(x.WindowGeometry(id).Rect());
}

} // namespace

class StartupFailures : public ProgramCase {
protected:
    // Waits for the next failure box captioned title while the main window stays
    // hidden; returns its id and its picture.
    std::string nextBox(const std::string& title, const std::string& label, QImage* picture) {
        const std::string id = WaitWindow(title);
        if (id.empty())
            return id;
        if (!WaitFor([&] { return X().WindowFrameExtents(id).has_value(); })) {
            Diagnose("timeout-waiting-for-frame");
            ADD_FAILURE() << "openbox did not frame the failure box (" << label << ")";
        }
        // The stop icon: a red disc.
        const auto redPixels = [](const QImage& box) {
            int red = 0;
            for (int y = 0; y < box.height(); ++y)
                for (int x = 0; x < box.width(); ++x) {
                    const QRgb c = box.pixel(x, y);
                    red += qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
                }
            return red;
        };
        const QImage shot = WaitPainted(id, label);
        const QImage box = boxImage(X(), shot, id);
        if (picture)
            *picture = box;
        EXPECT_GT(redPixels(box), 100) << "no stop icon in the failure box (" << label << ")";
        EXPECT_TRUE(WindowsNamed(kMainTitle).empty())
            << "the main window is visible while a start-up failure box is up";
        return id;
    }
};

// Without the About box's picture loading, only the catalogue's box comes.
TEST_F(StartupFailures, MissingCatalogueGivesOneBoxThenAnEmptyList) {
    Course().Write("Resource.dat", SmallJpeg());
    Start();
    const std::string box = nextBox(kDefaultTitle, "catalogue-box", nullptr);
    ASSERT_FALSE(box.empty());
    DismissBox(box);
    const std::string main = WaitMainWindow();
    ASSERT_FALSE(main.empty());
    EXPECT_TRUE(WindowsNamed(kDefaultTitle).empty()) << "a second failure box";
    const Geometry g = X().WindowGeometry(main);
    const QImage shot = Shot("empty-list");
    const int bar = MenuBarHeight(shot, g);
    // The list (client 4..472, 17..134) holds no caption ink at all.
    EXPECT_GT(DarkestIn(shot, QRect(g.x + 5, g.y + bar + 18, 460, 110)), 150) << "list not empty";
    CloseAndExpectExit(main);
}

TEST_F(StartupFailures, CatalogueAndPictureMissingGiveTwoBoxesCatalogueFirst) {
    E2E_REQUIRE_FEATURE(LABDESK_E2E_ABOUT, "the About box's picture loading");
    // First the reference: only the catalogue missing, in the same folder, so that the
    // message (which holds the folder's path) is drawn the same.
    Course().Write("Resource.dat", SmallJpeg());
    QImage catalogueBox;
    Start();
    {
        const std::string box = nextBox(kDefaultTitle, "reference-catalogue-box", &catalogueBox);
        ASSERT_FALSE(box.empty());
        DismissBox(box);
        const std::string main = WaitMainWindow();
        ASSERT_FALSE(main.empty());
        CloseAndExpectExit(main);
    }
    RunCommand({"rm", Course().Path() + "/Resource.dat"});

    Start();
    QImage first, second;
    const std::string box1 = nextBox(kDefaultTitle, "first-box", &first);
    ASSERT_FALSE(box1.empty());
    DismissBox(box1);
    ASSERT_TRUE(WaitGone(box1));
    const std::string box2 = nextBox(kDefaultTitle, "second-box", &second);
    ASSERT_FALSE(box2.empty()) << "the picture's failure box did not come";
    EXPECT_EQ(first, catalogueBox) << "the first box is not the catalogue's";
    EXPECT_NE(second, catalogueBox);
    DismissBox(box2);
    const std::string main = WaitMainWindow();
    ASSERT_FALSE(main.empty());
    EXPECT_TRUE(WindowsNamed(kDefaultTitle).empty()) << "a third failure box";
    CloseAndExpectExit(main);
}

// The application title comes from the executable's file name.
struct TitleCase {
    const char* executable;
    const char* caption;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.executable;
}

class ApplicationTitle : public StartupFailures, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ApplicationTitle, CaptionsTheFailureBox) {
    Course(GetParam().executable).Write("Resource.dat", SmallJpeg());
    Start();
    const std::string box = nextBox(GetParam().caption, "failure-box", nullptr);
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(X().WindowName(box), GetParam().caption);
    DismissBox(box);
    const std::string main = WaitMainWindow();
    ASSERT_FALSE(main.empty());
    CloseAndExpectExit(main);
}

INSTANTIATE_TEST_SUITE_P(Names, ApplicationTitle,
                         ::testing::Values(TitleCase{"COURSE.EXE", "Course"},
                                           TitleCase{"lab.browser.exe", "lab"}),
                         [](const auto& info) { return std::string(info.param.caption); });
