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

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

int distance(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// A picture of one flat colour: it survives compression and quantisation nearly exactly.
const QColor kPictureColour(40, 160, 40);
QByteArray flatPicture(int width, int height) {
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
        write("Descript.map", "Lab=lab\r\n");
    }
    void createWith(const QByteArray& picture) {
        write("Resource.dat", picture);
        createWindows();
    }
    // Shows the dialog modally, runs body once it is up and active, and returns the modal
    // result. body must close the dialog; if it is still up after a while, the dialog is
    // ended with a failure recorded, so a broken test does not hang.
    int showModal(const std::function<void()>& body) {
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
    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        QCoreApplication::processEvents();
    }
    QImage grabClient() { return about->Client()->grab().toImage(); }
};

TEST_F(AboutBoxTest, AsLaidOut) {
    write("Resource.dat", [] {
        QFile f(QStringLiteral(LABDESK_COURSE_SOURCE "/Resource.dat"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }());
    createWindows();
    EXPECT_TRUE(failures.isEmpty());

    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(about->ClientSize(), QSize(337, 430));
    const Qt::WindowFlags flags = about->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "not resizable";

    EXPECT_EQ(about->Panel1->parentWidget(), about->Client());
    EXPECT_EQ(about->Panel1->geometry(), QRect(0, 0, 338, 403));
    EXPECT_EQ(about->Panel1->BevelOuter(), TPanel::Bevel::Lowered);
    EXPECT_EQ(about->Panel1->BevelInner(), TPanel::Bevel::Raised);
    EXPECT_EQ(about->Panel1->focusPolicy(), Qt::NoFocus);

    // The course's picture is 333 x 399, the size the control had before it came.
    TJPEGImage* image = about->JPEGImage1;
    EXPECT_EQ(image->parentWidget(), about->Panel1);
    EXPECT_EQ(image->picture().size(), QSize(333, 399));
    EXPECT_EQ(image->geometry(), QRect(3, 2, 333, 399));
    EXPECT_TRUE(image->autoSize());
    EXPECT_TRUE(image->stretch());
    EXPECT_EQ(image->fileName(), path("Resource.dat"));

    struct LabelRow {
        TLabel* label;
        QPoint at;
        const char* text;
        QColor colour;
    };
    const LabelRow labels[] = {
        {about->Label1, {201, 69}, "Авторы:", QColor(255, 0, 0)},
        {about->Label2, {184, 88}, "Первый автор", QColor(0, 0, 128)},
        {about->Label3, {184, 104}, "Второй автор", QColor(0, 0, 128)},
        {about->Label4, {217, 121}, "Номер группы", QColor(0, 0, 128)},
    };
    for (const LabelRow& r : labels) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.label->parentWidget(), about->Panel1);
        EXPECT_EQ(r.label->Caption(), u8(r.text));
        EXPECT_EQ(r.label->pos(), r.at);
        const QFont f = r.label->font();
        EXPECT_EQ(f.pixelSize(), 16);
        EXPECT_TRUE(f.bold() && f.italic());
        EXPECT_EQ(f.family(), "MS Sans Serif");
        EXPECT_EQ(r.label->palette().color(QPalette::WindowText), r.colour);
        // Sized to the text, and the text fits inside the panel's visible part.
        const int textWidth = qCeil(QFontMetricsF(f).horizontalAdvance(u8(r.text)));
        EXPECT_NEAR(r.label->width(), textWidth, 1);
        EXPECT_LE(r.label->geometry().right(), 335);
    }

    TMemo* memo = about->Memo1;
    EXPECT_EQ(memo->parentWidget(), about->Panel1);
    EXPECT_EQ(memo->geometry(), QRect(165, 4, 165, 64));
    EXPECT_EQ(memo->Lines(), (QStringList{u8("  Курс лабораторных "), u8("работ по дисциплине"),
                                          u8("\"Тарвенол\"")}));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(0, 128, 128));
    EXPECT_EQ(memo->font().pixelSize(), 13);
    EXPECT_TRUE(memo->font().bold() && memo->font().italic());

    TButton* ok = about->OKButton;
    EXPECT_EQ(ok->parentWidget(), about->Client());
    EXPECT_EQ(ok->geometry(), QRect(127, 404, 75, 25));
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->IsDefault());
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(ok->font().pixelSize(), 11) << "the window's font";
}

// What the grab shows: the picture, the memo's white box over it, and the picture between
// the letters of the transparent labels.
TEST_F(AboutBoxTest, MemoAndLabelsOverThePicture) {
    createWith(flatPicture(333, 399));
    ASSERT_TRUE(failures.isEmpty());
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    const QImage shot = grabClient();
    ASSERT_EQ(shot.size(), QSize(337, 430));

    EXPECT_LT(distance(shot.pixelColor(60, 200), kPictureColour), 12) << "the picture";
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
                if (distance(c, kPictureColour) < 12)
                    ++picture;
                else if (distance(c, a.ink) < 40)
                    ++ink;
                else
                    ++other; // the anti-aliased edges of the letters
            }
        EXPECT_GT(picture, r.width() * r.height() / 3) << "the picture shows through";
        EXPECT_GT(ink, 40) << "the letters are drawn";
        EXPECT_LT(other, picture);
    }
}

TEST_F(AboutBoxTest, SmallPictureLeavesThePanelFaceAndLargeOneIsCut) {
    createWith(flatPicture(200, 150));
    ASSERT_TRUE(failures.isEmpty());
    EXPECT_EQ(about->JPEGImage1->geometry(), QRect(3, 2, 200, 150));
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    QImage shot = grabClient();
    const QColor face = about->Panel1->palette().color(QPalette::Button);
    EXPECT_LT(distance(shot.pixelColor(100, 100), kPictureColour), 12);
    EXPECT_EQ(shot.pixelColor(100, 300), face);
    EXPECT_EQ(shot.pixelColor(250, 200), face);
    EXPECT_EQ(about->Memo1->geometry(), QRect(165, 4, 165, 64));
    EXPECT_EQ(about->Label1->pos(), QPoint(201, 69));
    about->hide();

    TearDown();
    SetUp();
    createWith(flatPicture(500, 600));
    EXPECT_EQ(about->JPEGImage1->geometry(), QRect(3, 2, 500, 600));
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    shot = grabClient();
    EXPECT_LT(distance(shot.pixelColor(330, 390), kPictureColour), 12) << "up to the cut";
    // Below the panel the dialog's own face shows, not the picture.
    EXPECT_GT(distance(shot.pixelColor(20, 420), kPictureColour), 60);
    EXPECT_EQ(about->OKButton->geometry(), QRect(127, 404, 75, 25));
}

TEST_F(AboutBoxTest, PictureFailuresAreReportedAtCreationAndLeaveNoPicture) {
    QByteArray truncated = flatPicture(120, 90);
    truncated.chop(truncated.size() / 2);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QStringList expected; // with the folder's path in place of %1
    } cases[] = {
        {"missing", [] {}, {"Cannot open file %1Resource.dat"}},
        {"a folder",
         [this] { QDir(dir.path()).mkdir("Resource.dat"); },
         {"Cannot open file %1Resource.dat"}},
        {"a bitmap",
         [this] { write("Resource.dat", "BM\x36\x04\0\0\0\0"); },
         {"Not a JPEG file: starts with $42 $4D"}},
        {"bytes 0 and 10",
         [this] { write("Resource.dat", QByteArray("\0\n\0\0", 4)); },
         {"Not a JPEG file: starts with $ 0 $ A"}},
        {"cut short", [&] { write("Resource.dat", truncated); }, {"Premature end of JPEG file"}},
        {"empty", [this] { write("Resource.dat", {}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("Resource.dat"));
        c.prepare();
        createWindows();
        QStringList expected;
        for (const QString& e : c.expected)
            expected << QString(e).replace("%1", dir.path() + "/");
        EXPECT_EQ(failures, expected);
        ASSERT_NE(about, nullptr) << "creation went on";
        EXPECT_TRUE(about->JPEGImage1->picture().isNull());
        EXPECT_EQ(about->JPEGImage1->geometry(), QRect(3, 2, 333, 399));
        EXPECT_EQ(about->Memo1->Lines().size(), 3);
        QDir().rmdir(path("Resource.dat"));
        TearDown();
        SetUp();
    }
}

TEST_F(AboutBoxTest, CatalogueFailureComesFirstThenThePicture) {
    QFile::remove(path("Descript.map"));
    QFile::remove(path("Resource.dat"));
    createWindows();
    EXPECT_EQ(failures, (QStringList{"Cannot open file " + path("Descript.map"),
                                     "Cannot open file " + path("Resource.dat")}));
    EXPECT_FALSE(main->isVisible());
}

// Without a picture the dialog still works and shows the panel's face where it would be.
TEST_F(AboutBoxTest, WorksWithoutAPicture) {
    QFile::remove(path("Resource.dat"));
    createWindows();
    ASSERT_EQ(failures.size(), 1);
    QImage shot;
    const int result = showModal([&] {
        shot = grabClient();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    const QColor face = about->Panel1->palette().color(QPalette::Button);
    EXPECT_EQ(shot.pixelColor(60, 200), face);
    EXPECT_EQ(shot.pixelColor(320, 62), QColor(Qt::white));
}

TEST_F(AboutBoxTest, MenuItemShowsItModallyOverTheMainWindow) {
    createWith(flatPicture(40, 30));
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

TEST_F(AboutBoxTest, KeysAndClosing) {
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys; // after the last one the dialog must be closed
        int result;
    } cases[] = {
        {"Tab then Enter",
         {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Escape,
          Qt::Key_Return},
         mrOk},
        {"Space on OK", {Qt::Key_Tab, Qt::Key_Space}, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        createWith(flatPicture(40, 30));
        const int result = showModal([&] {
            EXPECT_TRUE(about->Memo1->hasFocus());
            for (size_t i = 0; i < c.keys.size(); ++i) {
                press(c.keys[i]);
                if (i + 1 < c.keys.size()) {
                    EXPECT_EQ(about->ModalResult(), mrNone) << "still open after key " << i;
                }
            }
            EXPECT_NE(about->ModalResult(), mrNone) << "closed by the last key";
        });
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(about->isVisible());
    }

    // The close box gives Cancel.
    EXPECT_EQ(showModal([this] { about->close(); }), mrCancel);
}

TEST_F(AboutBoxTest, FirstFocusInTheMemoAndLaterTheLastFocusedControl) {
    createWith(flatPicture(40, 30));
    EXPECT_EQ(showModal([this] {
                  EXPECT_TRUE(about->Memo1->hasFocus());
                  press(Qt::Key_Tab);
                  EXPECT_TRUE(about->OKButton->hasFocus());
                  press(Qt::Key_Tab);
                  EXPECT_TRUE(about->Memo1->hasFocus()) << "Tab goes round";
                  press(Qt::Key_Tab);
                  about->close();
              }),
              mrCancel);
    EXPECT_EQ(showModal([this] {
                  EXPECT_TRUE(about->OKButton->hasFocus());
                  press(Qt::Key_Return);
              }),
              mrOk);
}

TEST_F(AboutBoxTest, CentredAtTheFirstShowingOnly) {
    createWith(flatPicture(40, 30));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint moved;
    showModal([&] {
        const QRect outer = about->frameGeometry();
        EXPECT_EQ(outer.left(), (screen.width() - outer.width()) / 2);
        EXPECT_EQ(outer.top(), (screen.height() - outer.height()) / 2);
        about->SetTop(outer.top() + 37);
        about->SetLeft(outer.left() - 51);
        moved = about->frameGeometry().topLeft();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
    });
    for (int showing = 2; showing <= 3; ++showing)
        showModal([&] {
            EXPECT_EQ(about->frameGeometry().topLeft(), moved) << "showing " << showing;
            about->close();
        });
}

} // namespace
