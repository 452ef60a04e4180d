// The About box: its layout, the picture loaded at creation and its failures, focus and
// keys while it is shown modally, and where it reappears.

#include "CourseFixture.h"
#include "JpegFixtures.h"

#include "toolkit/Font.h"
#include "toolkit/TButton.h"
#include "toolkit/TJPEGImage.h"
#include "toolkit/TLabel.h"
#include "toolkit/TMainMenu.h"
#include "toolkit/TMemo.h"
#include "toolkit/TPanel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

QString U8(const char* s) {
    return QString::fromUtf8(s);
}

int Distance(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// A picture of one flat colour: it survives compression and quantisation nearly exactly.
const QColor kPictureColour(40, 160, 40);
QByteArray FlatPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kPictureColour);
    return CompressImage(image);
}

class AboutBoxTest : public CourseFixture {
protected:
    void SetUp() override {
        CourseFixture::SetUp();
        InstallFontSubstitutions();
        failures.clear();
        Write("Descript.map", "Lab=lab\r\n");
    }
    void CreateWith(const QByteArray& picture) {
        Write("Resource.dat", picture);
        CreateWindows();
    }
    // Shows the dialog modally, runs body once it is up and active, and returns the modal
    // result. body must close the dialog; if it is still up after a while, the dialog is
    // ended with a failure recorded, so a broken test does not hang.
    int ShowModal(const std::function<void()>& body) {
        // As in the program, the dialog comes up from the active main window. (With no
        // active window left when it hides, the offscreen platform would not activate it
        // again.)
        if (!main->isVisible()) {
            main->show();
            main->activateWindow();
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        QTimer::singleShot(0, qApp, [&] {
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return about->isVisible() && QApplication::activeWindow() == about; }));
            body();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the About box was still up; ending it";
            about->SetModalResult(99);
        });
        guard.start(10000);
        return about->ShowModal();
    }
    // A key as the window system delivers it: to the control with the focus.
    void Press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
    QImage GrabClient() { return about->Client()->grab().toImage(); }
};

// What the dialog shows and what can be reached in it; where each control lies is the
// design's, which the toolkit's design tests prove applied.
TEST_F(AboutBoxTest, ShowsTheCreditsAndTheCoursePicture) {
    Write("Resource.dat", [] {
        QFile f(QStringLiteral(LABDESK_COURSE_SOURCE "/Resource.dat"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }());
    CreateWindows();
    EXPECT_TRUE(failures.isEmpty());

    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(about->ClientSize(), QSize(337, 430));
    const Qt::WindowFlags flags = about->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "not resizable";

    // The course's picture is 333 x 399, the size the control had before it came.
    TJPEGImage* image = about->JPEGImage1;
    EXPECT_EQ(image->Picture().size(), QSize(333, 399));
    EXPECT_EQ(image->geometry(), QRect(3, 2, 333, 399));
    EXPECT_EQ(image->FileName(), Path("Resource.dat"));

    const QRect visible = about->Client()->rect();
    const std::pair<TLabel*, const char*> labels[] = {
        {about->Label1, "Авторы:"},
        {about->Label2, "Первый автор"},
        {about->Label3, "Второй автор"},
        {about->Label4, "Номер группы"},
    };
    for (const auto& [label, text] : labels) {
        SCOPED_TRACE(text);
        EXPECT_EQ(label->Caption(), U8(text));
        // Sized to the text, the whole of which shows inside the panel's visible part.
        const int textWidth = qCeil(QFontMetricsF(label->font()).horizontalAdvance(U8(text)));
        EXPECT_NEAR(label->width(), textWidth, 1);
        EXPECT_LE(label->geometry().right(), 335);
        EXPECT_FALSE(label->geometry().intersects(about->Memo1->geometry()))
            << "not hidden under the memo";
    }

    TMemo* memo = about->Memo1;
    EXPECT_EQ(memo->Lines(), (QStringList{U8("  Курс лабораторных "), U8("работ по дисциплине"),
                                          U8("\"Тарвенол\"")}));
    EXPECT_TRUE(memo->isReadOnly());

    TButton* ok = about->OKButton;
    EXPECT_TRUE(visible.contains(ok->geometry())) << "the button can be reached";
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->IsDefault());
    EXPECT_EQ(ok->ModalResult(), mrOk);
}

// What the grab shows: the picture, the memo's white box over it, and the picture between
// the letters of the transparent labels.
TEST_F(AboutBoxTest, MemoAndLabelsOverThePicture) {
    CreateWith(FlatPicture(333, 399));
    ASSERT_TRUE(failures.isEmpty());
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    const QImage shot = GrabClient();
    ASSERT_EQ(shot.size(), QSize(337, 430));

    EXPECT_LT(Distance(shot.pixelColor(60, 200), kPictureColour), 12) << "the picture";
    // Past the ends of the memo's lines and below the last one, inside its white box.
    EXPECT_EQ(shot.pixelColor(320, 62), QColor(Qt::white)) << "the memo covers the picture";
    EXPECT_EQ(shot.pixelColor(325, 6), QColor(Qt::white));

    struct Area {
        TLabel* label;
        QColor ink;
    };
    for (const Area& a :
         {Area{about->Label1, QColor(255, 0, 0)}, Area{about->Label4, QColor(0, 0, 128)}}) {
        SCOPED_TRACE(a.label->objectName().toStdString());
        int picture = 0, ink = 0, other = 0;
        const QRect r = a.label->geometry();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (Distance(c, kPictureColour) < 12)
                    ++picture;
                else if (Distance(c, a.ink) < 40)
                    ++ink;
                else
                    ++other; // the anti-aliased edges of the letters
            }
        EXPECT_GT(picture, r.width() * r.height() / 3) << "the picture shows through";
        EXPECT_GT(ink, 40) << "the letters are drawn";
        EXPECT_LT(other, picture);
    }
}

TEST_F(AboutBoxTest, ASmallPictureLeavesThePanelFace) {
    CreateWith(FlatPicture(200, 150));
    ASSERT_TRUE(failures.isEmpty());
    EXPECT_EQ(about->JPEGImage1->geometry(), QRect(3, 2, 200, 150));
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    const QImage shot = GrabClient();
    const QColor face = about->Panel1->palette().color(QPalette::Button);
    EXPECT_LT(Distance(shot.pixelColor(100, 100), kPictureColour), 12);
    EXPECT_EQ(shot.pixelColor(100, 300), face);
    EXPECT_EQ(shot.pixelColor(250, 200), face);
    EXPECT_EQ(about->Memo1->geometry(), QRect(165, 4, 165, 64)) << "the memo keeps its place";
    EXPECT_EQ(about->Label1->pos(), QPoint(201, 69)) << "and so do the labels";
}

TEST_F(AboutBoxTest, ALargePictureIsCutAtThePanelsEdges) {
    CreateWith(FlatPicture(500, 600));
    ASSERT_TRUE(failures.isEmpty());
    EXPECT_EQ(about->JPEGImage1->geometry(), QRect(3, 2, 500, 600));
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    const QImage shot = GrabClient();
    EXPECT_LT(Distance(shot.pixelColor(330, 390), kPictureColour), 12) << "up to the cut";
    // Below the panel the dialog's own face shows, not the picture.
    EXPECT_GT(Distance(shot.pixelColor(20, 420), kPictureColour), 60);
    EXPECT_EQ(about->OKButton->geometry(), QRect(127, 404, 75, 25)) << "the button keeps its place";
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct PictureFailureCase {
    const char* name;
    // Puts what stands in place of the picture at its path; nothing when it is missing.
    std::function<void(const QString& path)> prepare;
    const char* expected; // with the folder's path in place of %1; null: no failure
};

class AboutBoxPictureFailure : public AboutBoxTest,
                               public ::testing::WithParamInterface<PictureFailureCase> {};

TEST_P(AboutBoxPictureFailure, IsReportedAtCreationAndLeavesNoPicture) {
    const PictureFailureCase& c = GetParam();
    QFile::remove(Path("Resource.dat"));
    c.prepare(Path("Resource.dat"));
    CreateWindows();
    const QStringList expected =
        c.expected ? QStringList{QString(c.expected).replace("%1", dir.path() + "/")}
                   : QStringList{};
    EXPECT_EQ(failures, expected);
    ASSERT_NE(about, nullptr) << "creation went on";
    EXPECT_TRUE(about->JPEGImage1->Picture().isNull());
    EXPECT_EQ(about->JPEGImage1->geometry(), QRect(3, 2, 333, 399));
    EXPECT_EQ(about->Memo1->Lines().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AboutBoxPictureFailure,
    ::testing::Values(
        PictureFailureCase{"missing", [](const QString&) {}, "Cannot open file %1Resource.dat"},
        PictureFailureCase{"folder", [](const QString& p) { QDir().mkdir(p); },
                           "Cannot open file %1Resource.dat"},
        PictureFailureCase{"bitmap", [](const QString& p) { WriteBytes(p, "BM\x36\x04\0\0\0\0"); },
                           "Not a JPEG file: starts with $42 $4D"},
        PictureFailureCase{"bytes0and10",
                           [](const QString& p) { WriteBytes(p, QByteArray("\0\n\0\0", 4)); },
                           "Not a JPEG file: starts with $ 0 $ A"},
        PictureFailureCase{"cutShort",
                           [](const QString& p) {
                               QByteArray truncated = FlatPicture(120, 90);
                               truncated.chop(truncated.size() / 2);
                               WriteBytes(p, truncated);
                           },
                           "Premature end of JPEG file"},
        PictureFailureCase{"empty", [](const QString& p) { WriteBytes(p, {}); }, nullptr}),
    [](const ::testing::TestParamInfo<PictureFailureCase>& info) { return info.param.name; });

TEST_F(AboutBoxTest, CatalogueFailureComesFirstThenThePicture) {
    QFile::remove(Path("Descript.map"));
    QFile::remove(Path("Resource.dat"));
    CreateWindows();
    EXPECT_EQ(failures, (QStringList{"Cannot open file " + Path("Descript.map"),
                                     "Cannot open file " + Path("Resource.dat")}));
    EXPECT_FALSE(main->isVisible());
}

// Without a picture the dialog still works and shows the panel's face where it would be.
TEST_F(AboutBoxTest, WorksWithoutAPicture) {
    QFile::remove(Path("Resource.dat"));
    CreateWindows();
    ASSERT_EQ(failures.size(), 1);
    QImage shot;
    const int result = ShowModal([&] {
        shot = GrabClient();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    const QColor face = about->Panel1->palette().color(QPalette::Button);
    EXPECT_EQ(shot.pixelColor(60, 200), face);
    EXPECT_EQ(shot.pixelColor(320, 62), QColor(Qt::white));
}

TEST_F(AboutBoxTest, MenuItemShowsItModallyOverTheMainWindow) {
    CreateWith(FlatPicture(40, 30));
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    bool shown = false;
    QTimer::singleShot(0, qApp, [&] {
        shown = QTest::qWaitFor([this] { return QApplication::activeWindow() == about; });
        EXPECT_TRUE(about->IsShownModally());
        EXPECT_TRUE(main->IsBlocked());
        about->close();
    });
    main->HelpItem->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(about->isVisible());
    EXPECT_FALSE(main->IsBlocked());
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main; }));
}

struct KeysCase {
    const char* name;
    std::vector<Qt::Key> keys; // after the last one the dialog must be closed
    int result;
};

class AboutBoxKeys : public AboutBoxTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(AboutBoxKeys, OnlyTheLastKeyClosesTheDialog) {
    const KeysCase& c = GetParam();
    CreateWith(FlatPicture(40, 30));
    const int result = ShowModal([&] {
        EXPECT_TRUE(about->Memo1->hasFocus());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            Press(c.keys[i]);
            if (i + 1 < c.keys.size()) {
                EXPECT_EQ(about->ModalResult(), mrNone) << "still open after key " << i;
            }
        }
        EXPECT_NE(about->ModalResult(), mrNone) << "closed by the last key";
    });
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(about->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AboutBoxKeys,
    ::testing::Values(KeysCase{"TabThenEnter",
                               {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab,
                                Qt::Key_Escape, Qt::Key_Return},
                               mrOk},
                      KeysCase{"SpaceOnOK", {Qt::Key_Tab, Qt::Key_Space}, mrOk}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

TEST_F(AboutBoxTest, TheCloseBoxGivesCancel) {
    CreateWith(FlatPicture(40, 30));
    EXPECT_EQ(ShowModal([this] { about->close(); }), mrCancel);
    EXPECT_FALSE(about->isVisible());
}

TEST_F(AboutBoxTest, FirstFocusInTheMemoAndLaterTheLastFocusedControl) {
    CreateWith(FlatPicture(40, 30));
    EXPECT_EQ(ShowModal([this] {
                  EXPECT_TRUE(about->Memo1->hasFocus());
                  Press(Qt::Key_Tab);
                  EXPECT_TRUE(about->OKButton->hasFocus());
                  Press(Qt::Key_Tab);
                  EXPECT_TRUE(about->Memo1->hasFocus()) << "Tab goes round";
                  Press(Qt::Key_Tab);
                  about->close();
              }),
              mrCancel);
    EXPECT_EQ(ShowModal([this] {
                  EXPECT_TRUE(about->OKButton->hasFocus());
                  Press(Qt::Key_Return);
              }),
              mrOk);
}

TEST_F(AboutBoxTest, CentredAtTheFirstShowingOnly) {
    CreateWith(FlatPicture(40, 30));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint moved;
    ShowModal([&] {
        const QRect outer = about->frameGeometry();
        EXPECT_EQ(outer.left(), (screen.width() - outer.width()) / 2);
        EXPECT_EQ(outer.top(), (screen.height() - outer.height()) / 2);
        about->SetTop(outer.top() + 37);
        about->SetLeft(outer.left() - 51);
        moved = about->frameGeometry().topLeft();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
    });
    for (int showing = 2; showing <= 3; ++showing)
        ShowModal([&] {
            EXPECT_EQ(about->frameGeometry().topLeft(), moved) << "showing " << showing;
            about->close();
        });
}

} // namespace
