// Modal showing of a toolkit window: its end when the window goes, and a second
// ShowModal while one runs.

#include "toolkit/TForm.h"
#include "base/Exception.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs body from inside the modal loop once the form is shown modally; a showing still
// running after ten seconds is a hang: the test fails and every loop is ended.
void WhileShown(TForm* form, std::function<void()> body, const bool* returned) {
    QPointer<TForm> guard(form);
    QTimer::singleShot(0, qApp, [guard, body = std::move(body)] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return guard && guard->IsShownModally(); }));
        body();
    });
    QTimer::singleShot(10000, qApp, [returned] {
        if (!*returned) {
            ADD_FAILURE() << "ShowModal did not return";
            QCoreApplication::exit(0);
        }
    });
}

TEST(TFormModal, ADeletedWindowsShowingReturnsCancelledAndTheNextOneWorks) {
    auto form = std::make_unique<TForm>(TBorderStyle::Dialog, QSize(200, 100));
    TForm* shown = form.get();
    QPointer<TForm> guard(shown);
    bool returned = false;
    WhileShown(
        shown, [&form] { form.reset(); }, &returned);
    const int result = shown->ShowModal();
    returned = true;
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(guard.isNull());

    // The deleted window left nothing behind: another window's showing runs and ends.
    TForm next(TBorderStyle::Dialog, QSize(200, 100));
    bool nextReturned = false;
    WhileShown(
        &next, [&next] { next.SetModalResult(mrOk); }, &nextReturned);
    EXPECT_EQ(next.ShowModal(), mrOk);
    nextReturned = true;
    EXPECT_FALSE(next.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(TFormModal, ShowModalIsRefusedWhileItRunsAndForAVisibleWindow) {
    TForm form(TBorderStyle::Dialog, QSize(200, 100));
    QString refusal;
    bool returned = false;
    WhileShown(
        &form,
        [&] {
            try {
                form.ShowModal();
            } catch (const Exception& e) {
                refusal = e.Message();
            }
            EXPECT_TRUE(form.IsShownModally()) << "the running showing goes on";
            form.SetModalResult(mrOk);
        },
        &returned);
    EXPECT_EQ(form.ShowModal(), mrOk);
    returned = true;
    EXPECT_EQ(refusal, "Cannot make a visible window modal");

    form.show();
    EXPECT_THROW(form.ShowModal(), Exception);
    EXPECT_FALSE(form.IsShownModally());
    form.hide();
}

} // namespace

// Only the main window has a maximised shape: a dialog or a borderless window that the
// window system maximises all the same is given its size back.
TEST(TFormShape, OnlyTheMainWindowStaysMaximised) {
    TForm main(TBorderStyle::Single, QSize(200, 100));
    TForm dialog(TBorderStyle::Dialog, QSize(120, 80));
    TForm borderless(TBorderStyle::None, QSize(150, 90));
    for (TForm* form : {&main, &dialog, &borderless}) {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->setWindowState(Qt::WindowMaximized);
    }
    QTest::qWait(50);
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(dialog.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(borderless.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(dialog.size(), QSize(120, 80));
}
