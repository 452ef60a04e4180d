// Ending the run while the viewer is up ends its showing as cancelled. A process of its
// own: the run stays ended.

#include "ViewerSupport.h"

#include "toolkit/Application.h"
#include "toolkit/Font.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ViewerTest;

TEST(ViewerTerminate, EndingTheRunClosesTheViewerAsCancelled) {
    InstallFontSubstitutions();
    TForm1 form;
    Form1 = &form;
    WhenShown([] {
        ASSERT_TRUE(WaitForViewer());
        Application::Terminate();
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.isVisible());
    Form1 = nullptr;
}
