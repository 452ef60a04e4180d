// The viewer's first showing centres it on the primary screen; run once per screen size
// (the offscreen platform's configuration gives the size).

#include "CourseFixture.h"
#include "ViewerSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace ViewerTest;

using ViewerCentring = CourseFixture;

TEST_F(ViewerCentring, FirstShowingCentresLaterOnesKeepThePlace) {
    struct Row {
        QSize screen;
        QPoint centred;
    };
    const Row rows[] = {{{1024, 768}, {190, 201}}, {{800, 600}, {78, 117}}, {{640, 480}, {0, 57}}};
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (r.screen == screen)
            row = &r;
    ASSERT_NE(row, nullptr) << "no expectation for a screen of " << screen.width() << "x"
                            << screen.height();

    // Over the main window, as in the program.
    Write("Descript.map", "Lab=lab\r\n");
    CreateWindows();
    ShowMainWindow();
    TForm1& form = *Form1;
    QPoint shownAt;
    WhenShown([&] {
        ASSERT_TRUE(WaitForViewer());
        shownAt = form.geometry().topLeft();
        form.SetTop(form.Top() + 5);
        form.SpeedButton1->click();
    });
    form.ShowModal();
    EXPECT_EQ(shownAt, row->centred);
    WhenShown([&] {
        ASSERT_TRUE(WaitForViewer());
        shownAt = form.geometry().topLeft();
        form.SpeedButton1->click();
    });
    form.ShowModal();
    EXPECT_EQ(shownAt, row->centred + QPoint(0, 5));
}
