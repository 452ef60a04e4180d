// The whole start-up with neither the catalogue nor the picture there: both failure boxes
// come up, the catalogue's first, before the main window shows; then the run goes on.

#include "about/Unit2.h"
#include "course/ProgramFolder.h"
#include "main_window/Main.h"
#include "shell/Startup.h"
#include "toolkit/Application.h"
#include "toolkit/TButton.h"
#include "toolkit/TJPEGImage.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(AboutStartup, BothFailuresBeforeTheMainWindowThenTheRunGoesOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetExecutablePathForTesting(dir.filePath("labdesk"));

    QStringList seen;
    bool aboutWorked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            const bool mainShown = MainForm && MainForm->isVisible();
            seen << box->text() + (mainShown ? " (main window up)" : "");
            box->done(QMessageBox::Ok);
        } else if (MainForm && MainForm->isVisible() && !AboutBox->IsShownModally()) {
            seen << "main window";
            poll.stop();
            // The dialog works without its picture.
            QTimer::singleShot(0, [&] {
                aboutWorked = AboutBox->isVisible() && AboutBox->JPEGImage1->Picture().isNull();
                AboutBox->OKButton->click();
            });
            MainForm->HelpItemClick();
            Application::Terminate();
        }
    });
    QTimer::singleShot(20000, [] {
        ADD_FAILURE() << "start-up did not get through";
        Application::Terminate();
    });
    poll.start();

    StartReadingAhead();
    EXPECT_EQ(RunProgram(ShowRequest::Normal), 0);
    EXPECT_EQ(seen, (QStringList{"Cannot open file " + dir.filePath("Descript.map") + ".",
                                 "Cannot open file " + dir.filePath("Resource.dat") + ".",
                                 "main window"}));
    EXPECT_TRUE(aboutWorked);
    SetExecutablePathForTesting({});
}
