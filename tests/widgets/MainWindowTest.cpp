#include "CourseFixture.h"

#include "course/ProgramFolder.h"
#include "shell/ReportFailure.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"
#include "toolkit/TBitBtn.h"
#include "toolkit/TGroupBox.h"
#include "toolkit/TJPEGImage.h"
#include "toolkit/TListBox.h"
#include "toolkit/TMainMenu.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kCatalogue = "Only theory=one\r\n"
                              "All three=all\r\n"
                              "None=none\r\n"
                              "Folder=folder\r\n"
                              "all three=ignored\r\n"
                              "no equals line\r\n";

std::vector<bool> Enabled(const TMainForm& f) {
    return {f.BitBtn1->isEnabled(), f.BitBtn2->isEnabled(), f.BitBtn3->isEnabled()};
}

} // namespace

class MainWindowTest : public CourseFixture {
protected:
    void SetUp() override {
        CourseFixture::SetUp();
        Write("Descript.map", kCatalogue);
        Write("one.thr", "x");
        for (const char* ext : {".thr", ".tsk", ".qst"})
            Write(QString("all") + ext, "x");
        QDir(dir.path()).mkdir("folder.thr");
    }
    void Select(int row) {
        main->ListBox1->setCurrentIndex(main->ListBox1->model()->index(row, 0));
    }
};

TEST_F(MainWindowTest, AsCreated) {
    CreateWindows();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(main->windowTitle(), QString::fromUtf8("Тарвенол"));
    EXPECT_EQ(main->ClientSize(), QSize(476, 163));
    EXPECT_EQ(main->GroupBox1->geometry(), QRect(0, 0, 476, 138));
    EXPECT_EQ(main->GroupBox1->Caption(), QString::fromUtf8(" Список лабораторных работ "));
    EXPECT_EQ(main->ListBox1->geometry(), QRect(2, 15, 472, 121));
    EXPECT_EQ(main->BitBtn1->geometry(), QRect(2, 139, 157, 24));
    EXPECT_EQ(main->BitBtn2->geometry(), QRect(159, 139, 157, 24));
    EXPECT_EQ(main->BitBtn3->geometry(), QRect(316, 139, 157, 24));
    EXPECT_EQ(main->BitBtn1->text(), QString::fromUtf8("Теоретические сведения"));
    EXPECT_EQ(main->BitBtn2->text(), QString::fromUtf8("Индивидуальные задания"));
    EXPECT_EQ(main->BitBtn3->text(), QString::fromUtf8("Контрольные вопросы"));
    EXPECT_EQ(Enabled(*main), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(main->GroupBox1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(main->ListBox1->font().pixelSize(), 11);
    EXPECT_EQ(main->BitBtn1->font().pixelSize(), 11);
    const QList<QAction*> items = main->MainMenu1->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QString::fromUtf8("&Об авторах"));
    EXPECT_EQ(items[1]->text(), QString::fromUtf8("&Выход"));
    EXPECT_EQ(items[2]->text(), QString::fromUtf8("&Поиск"));
    EXPECT_EQ(items[0]->menu(), nullptr);

    // one entry per catalogue line, empty titles included, nothing selected
    TListBoxItems& list = main->ListBox1->Items();
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Text(0), "Only theory");
    EXPECT_EQ(list.Text(4), "all three");
    EXPECT_EQ(list.Text(5), "");
    EXPECT_EQ(main->ListBox1->ItemIndex(), -1);
}

// The list keeps its designed place in the group box whatever the caption font's metrics:
// the substitute for the design's font has a text height of its own.
TEST_F(MainWindowTest, TheListKeepsItsDesignedBoundsWithTheSubstituteFont) {
    InstallFontSubstitutions();
    CreateWindows();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_EQ(main->ListBox1->geometry(), QRect(2, 15, 472, 121))
        << "caption text height " << main->GroupBox1->fontMetrics().height();
}

TEST_F(MainWindowTest, CentredByOuterSizeAtFirstShowingOnly) {
    CreateWindows();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect outer = main->frameGeometry();
    EXPECT_EQ(outer.left(), (screen.width() - outer.width()) / 2);
    EXPECT_EQ(outer.top(), (screen.height() - outer.height()) / 2);
    main->hide();
    main->move(10, 20);
    main->show();
    EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(10, 20));
}

TEST_F(MainWindowTest, ButtonsFollowTheFilesOfTheSelectedLab) {
    CreateWindows();
    main->show();
    using V = std::vector<bool>;
    Select(0);
    EXPECT_EQ(Enabled(*main), (V{true, false, false})) << "only .thr";
    Select(1);
    EXPECT_EQ(Enabled(*main), (V{true, true, true})) << "all three";
    Select(2);
    EXPECT_EQ(Enabled(*main), (V{false, false, false})) << "none";
    Select(3);
    EXPECT_EQ(Enabled(*main), (V{false, false, false})) << "a folder named like a document";
    Select(4);
    EXPECT_EQ(Enabled(*main), (V{true, true, true})) << "duplicate title leads to the first line";
    Write("none.qst", "x");
    Select(2);
    EXPECT_EQ(Enabled(*main), (V{false, false, true})) << "a file created between selections";
    QFile::remove(Path("none.qst"));
    Select(5);
    EXPECT_EQ(Enabled(*main), (V{false, false, false})) << "empty title, no line begins with =";
}

TEST_F(MainWindowTest, KeyboardSelectionUpdatesLikeTheMouse) {
    CreateWindows();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_EQ(QApplication::focusWidget(), main->ListBox1) << "first focus in the list";
    EXPECT_EQ(main->ListBox1->ItemIndex(), -1);
    // Tab with every button disabled stays in the list
    QTest::keyClick(main->ListBox1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main->ListBox1);

    const QRect row1 = main->ListBox1->visualRect(main->ListBox1->model()->index(1, 0));
    QTest::mouseClick(main->ListBox1->viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(main->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(Enabled(*main), (std::vector<bool>{true, true, true}));
    QTest::keyClick(main->ListBox1, Qt::Key_Up);
    EXPECT_EQ(main->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(Enabled(*main), (std::vector<bool>{true, false, false}));

    // tab order: the buttons, then the list; disabled buttons skipped
    QTest::keyClick(main->ListBox1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main->BitBtn1);
    QTest::keyClick(main->BitBtn1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main->ListBox1);
    QTest::keyClick(main->ListBox1, Qt::Key_Down);
    QTest::keyClick(main->ListBox1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main->BitBtn1);
    QTest::keyClick(main->BitBtn1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), main->BitBtn2);
    QTest::keyClick(main->BitBtn2, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), main->BitBtn1);
}

// Once an entry is selected, nothing the user does clears the selection: a press on a
// document button then always has a lab to open.
TEST_F(MainWindowTest, NoClickOrKeyClearsTheSelection) {
    CreateWindows();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    TListBox* list = main->ListBox1;
    const QRect row1 = list->visualRect(list->model()->index(1, 0));
    const QRect last = list->visualRect(list->model()->index(5, 0));
    const QPoint below(row1.center().x(), last.bottom() + 8);
    ASSERT_LT(below.y(), list->viewport()->height()) << "the list needs room below its entries";
    struct Case {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"click below the last entry",
         [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below); }},
        {"Ctrl+click on the selected entry",
         [&] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               row1.center());
         }},
        {"Ctrl+Space", [&] { QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
        ASSERT_EQ(list->ItemIndex(), 1);
        c.act();
        EXPECT_EQ(list->ItemIndex(), 1) << c.name;
        EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(1, 0))) << c.name;
        EXPECT_EQ(Enabled(*main), (std::vector<bool>{true, true, true})) << c.name;
    }
    EXPECT_TRUE(failures.isEmpty());
}

// The document action has nothing to open while no entry is selected.
TEST_F(MainWindowTest, TheDocumentActionsDoNothingWithoutASelection) {
    CreateWindows();
    main->show();
    Select(1);
    main->ListBox1->selectionModel()->clearSelection();
    ASSERT_EQ(main->ListBox1->ItemIndex(), -1);
    for (auto handler :
         {&TMainForm::BitBtn1Click, &TMainForm::BitBtn2Click, &TMainForm::BitBtn3Click})
        (main->*handler)();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(MainWindowTest, EnterPressesAFocusedButtonButDoesNothingInTheList) {
    CreateWindows();
    main->show();
    int clicks = 0;
    QObject::connect(main->BitBtn1, &QPushButton::clicked, [&] { ++clicks; });
    Select(0);
    QFile::remove(Path("one.thr")); // the click then fails at once instead of opening
    QTest::keyClick(main->ListBox1, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    main->BitBtn1->setFocus();
    QTest::keyClick(main->BitBtn1, Qt::Key_Return);
    QTRY_COMPARE(clicks, 1);
    EXPECT_EQ(failures, QStringList{"Cannot open file " + Path("one.thr")});
}

TEST_F(MainWindowTest, MaximiseAndRestoreSwitchTheLayout) {
    CreateWindows();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->showMaximized();
    QTRY_VERIFY(main->windowState() & Qt::WindowMaximized);
    QTRY_VERIFY(main->ClientSize().width() > 476);
    const QSize c = main->ClientSize();
    EXPECT_EQ(main->ListBox1->font().pixelSize(), 16);
    EXPECT_TRUE(main->ListBox1->font().bold());
    EXPECT_TRUE(main->BitBtn2->font().bold());
    EXPECT_EQ(main->BitBtn2->font().pixelSize(), 16);
    EXPECT_FALSE(main->GroupBox1->font().bold()) << "the group box keeps its font";
    EXPECT_EQ(main->GroupBox1->font().pixelSize(), 11);
    EXPECT_FALSE(main->MainMenu1->font().bold()) << "the menu bar keeps its font";
    const int w = (c.width() - 4) / 3;
    EXPECT_EQ(main->BitBtn1->geometry(), QRect(2, c.height() - 36, w, 36));
    EXPECT_EQ(main->BitBtn3->geometry(), QRect(2 + 2 * w, c.height() - 36, w, 36));
    EXPECT_EQ(main->GroupBox1->geometry(), QRect(0, 0, c.width(), c.height() - 37));
    EXPECT_EQ(main->ListBox1->geometry(), QRect(2, 15, c.width() - 4, c.height() - 36 - 18));

    main->showNormal();
    QTRY_COMPARE(main->ClientSize(), QSize(476, 163));
    EXPECT_EQ(main->ListBox1->font().pixelSize(), 11);
    EXPECT_FALSE(main->ListBox1->font().bold());
    EXPECT_FALSE(main->BitBtn1->font().bold());
    EXPECT_EQ(main->BitBtn2->geometry(), QRect(159, 139, 157, 24));
    EXPECT_EQ(main->GroupBox1->geometry(), QRect(0, 0, 476, 138));
    EXPECT_EQ(main->ListBox1->geometry(), QRect(2, 15, 472, 121));
}

TEST_F(MainWindowTest, MinimisedRunKeepsTheFonts) {
    CreateWindows();
    main->showMaximized();
    QTRY_VERIFY(main->ListBox1->font().bold());
    main->setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    main->FormResize();
    EXPECT_TRUE(main->ListBox1->font().bold());
    EXPECT_EQ(main->ListBox1->font().pixelSize(), 16);
}

TEST_F(MainWindowTest, ExitEndsTheRun) {
    CreateWindows();
    main->show();
    int code = -1;
    QTimer::singleShot(0, main, [this] { main->ExitItem->trigger(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    code = QApplication::exec();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Application::Terminated());
}

class MainWindowFailures : public CourseFixture {
public:
    void MakeFolder(const char* name) { QDir(dir.path()).mkdir(name); }
};

class UnreadableCatalogue : public CourseFixture,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableCatalogue, GivesOneFailureAndAnEmptyList) {
    if (GetParam() == std::string("folder"))
        QDir(dir.path()).mkdir("Descript.map");
    CreateWindows();
    EXPECT_EQ(failures, QStringList{"Cannot open file " + Path("Descript.map")});
    EXPECT_EQ(main->ListBox1->Items().Count(), 0);
    EXPECT_EQ(Enabled(*main), (std::vector<bool>{false, false, false}));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableCatalogue, ::testing::Values("missing", "folder"));

TEST_F(MainWindowFailures, LockedCatalogue) {
    Write("Descript.map", "A=a\r\n");
    const int fd = ::open(Path("Descript.map").toUtf8().constData(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    CreateWindows();
    ::close(fd);
    EXPECT_EQ(failures, QStringList{"Cannot open file " + Path("Descript.map")});
    EXPECT_EQ(main->ListBox1->Items().Count(), 0);
}

TEST_F(MainWindowFailures, AFullListStopsTheFillAndStillWorks) {
    Write("Descript.map", "A=a\r\nB=b\r\nC=c\r\n");
    Write("b.tsk", "x");
    TListBoxItems::SetDefaultCapacity(2);
    CreateWindows();
    TListBoxItems::SetDefaultCapacity(0x7FFFFFFE);
    EXPECT_EQ(failures, QStringList{"Unable to insert a line"});
    ASSERT_EQ(main->ListBox1->Items().Count(), 2);
    main->ListBox1->setCurrentIndex(main->ListBox1->model()->index(1, 0));
    EXPECT_EQ(Enabled(*main), (std::vector<bool>{false, true, false}));
}

TEST_F(MainWindowFailures, TheRealFailureBox) {
    Application::SetFailureReporter(ReportFailure);
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        buttons = int(box->buttons().size());
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        box->button(QMessageBox::Ok)->click();
    });
    CreateWindows();
    EXPECT_EQ(text, "Cannot open file " + Path("Descript.map") + ".");
    EXPECT_EQ(caption, "Labtest");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
}

// A course unpacked from an archive made on Windows: a Windows-1251 folder name (not
// valid UTF-8) and the fixed names in capitals, as old 8.3 copies have them.
class CopiedFromWindows : public CourseFixture {
protected:
    void SetUp() override {
        CourseFixture::SetUp();
        course = QFile::encodeName(dir.path()) + "/\xCA\xF3\xF0\xF1";
        ASSERT_EQ(::mkdir(course.constData(), 0755), 0);
        SetExecutablePathForTesting(FilePath::FromNative(course + "/labdesk"));
    }
    void WriteInCourse(const char* name, const QByteArray& bytes) {
        const int fd = ::open((course + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    QByteArray course;
};

TEST_F(CopiedFromWindows, TheCourseWorks) {
    QFile picture(QStringLiteral(LABDESK_COURSE_SOURCE "/Resource.dat"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    WriteInCourse("/DESCRIPT.MAP", "Lab=lab\r\n");
    WriteInCourse("/RESOURCE.DAT", picture.readAll());
    WriteInCourse("/LAB.THR", "x");
    CreateWindows();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    ASSERT_EQ(main->ListBox1->Items().Count(), 1);
    EXPECT_FALSE(about->JPEGImage1->Picture().isNull());
    main->ListBox1->setCurrentIndex(main->ListBox1->model()->index(0, 0));
    EXPECT_EQ(Enabled(*main), (std::vector<bool>{true, false, false}));
}

TEST_F(CopiedFromWindows, AFailureNamesTheFolderReadably) {
    WriteInCourse("/RESOURCE.DAT", {});
    CreateWindows();
    EXPECT_EQ(failures, QStringList{"Cannot open file " + dir.path() +
                                    QString::fromUtf8("/Курс/Descript.map")});
}

// The failure box shows its text as it stands: a folder named "x<i>y" is no markup.
TEST_F(MainWindowFailures, TheFailureBoxTextIsPlain) {
    Application::SetFailureReporter(ReportFailure);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        shown = label->text();
        box->button(QMessageBox::Ok)->click();
    });
    ReportFailure(QStringLiteral("Cannot open file /x<i>y/Descript.map"));
    EXPECT_EQ(shown, "Cannot open file /x<i>y/Descript.map.");
}

// The first navigation key in a list with no entry selected selects one, as a list box
// of the class library does: the first entry, or the last for End and a page down.
class TheFirstKey : public MainWindowTest,
                    public ::testing::WithParamInterface<std::pair<Qt::Key, int>> {};

TEST_P(TheFirstKey, SelectsAnEntry) {
    const auto [key, row] = GetParam();
    CreateWindows();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    ASSERT_EQ(QApplication::focusWidget(), main->ListBox1);
    ASSERT_EQ(main->ListBox1->ItemIndex(), -1);
    QTest::keyClick(main->ListBox1, key);
    EXPECT_EQ(main->ListBox1->ItemIndex(), row) << QKeySequence(key).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, TheFirstKey,
                         ::testing::Values(std::pair{Qt::Key_Home, 0}, std::pair{Qt::Key_Up, 0},
                                           std::pair{Qt::Key_PageUp, 0}, std::pair{Qt::Key_Down, 0},
                                           std::pair{Qt::Key_End, 5},
                                           std::pair{Qt::Key_PageDown, 5}));
