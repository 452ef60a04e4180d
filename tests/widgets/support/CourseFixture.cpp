#include "CourseFixture.h"

#include "TestFiles.h"

#include "course/ProgramFolder.h"
#include "shell/ReportFailure.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"
#include "toolkit/TListBox.h"

#include <QApplication>
#include <QTest>

void CourseFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    InstallFontSubstitutions();
    QApplication::setQuitOnLastWindowClosed(false);
    SetExecutablePathForTesting(Path("labdesk"));
    Application::SetTitle("Labtest");
    Application::SetFailureReporter([this](const QString& m) { failures << m; });
    Unit1::Dragging = false;
    // An empty picture file: no picture and no message, so the About box's creation
    // adds no failure of its own. Tests of the picture write or remove it.
    Write("Resource.dat", {});
}

void CourseFixture::TearDown() {
    windows.reset();
    main = nullptr;
    viewer = nullptr;
    about = nullptr;
    Application::SetFailureReporter({});
    SetExecutablePathForTesting({});
}

QString CourseFixture::Path(const QString& name) const {
    return dir.filePath(name);
}

void CourseFixture::Write(const QString& name, const QByteArray& bytes) const {
    WidgetTest::WriteFile(dir, name, bytes);
}

void CourseFixture::CreateWindows() {
    // As the program's start does before any window exists.
    InitProgramFolder();
    windows = std::make_unique<ProgramWindows>();
    main = MainForm;
    viewer = Form1;
    about = AboutBox;
}

void CourseFixture::ShowFailures() {
    Application::SetFailureReporter(ReportFailure);
}

void CourseFixture::ShowMainWindow() const {
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
}

void CourseFixture::Select(int index) const {
    TListBox* list = main->ListBox1;
    list->setCurrentIndex(list->model()->index(index, 0));
    main->ListBox1Click();
}
