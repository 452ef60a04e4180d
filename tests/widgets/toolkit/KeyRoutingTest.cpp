// Where Enter, Space and Escape go in a window with a default button: a focused button
// takes Enter itself, a memo keeps Enter and Escape, and an Enter that the focused control
// does not keep presses the default button.

#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TMemo.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A memo, a one-line edit (which passes Enter on, as an edit control does), a plain button
// with result 7 and the default button with result 1.
class KeyRouting : public ::testing::Test {
protected:
    void SetUp() override {
        memo = new TMemo(form.Client());
        memo->setGeometry(0, 0, 100, 50);
        memo->SetLines({"one", "two"});
        memo->SetReadOnly(TMemo::ReadOnly::Yes);
        edit = new QLineEdit(form.Client());
        edit->setGeometry(0, 60, 100, 20);
        other = new TButton(form.Client(), "Other");
        other->setGeometry(0, 90, 75, 25);
        other->SetModalResult(7);
        ok = new TButton(form.Client(), "OK");
        ok->setGeometry(80, 90, 75, 25);
        ok->SetModalResult(mrOk);
        ok->SetDefault(TButton::Default::Yes);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void Press(Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    }

    TForm form{TBorderStyle::Dialog, QSize(200, 120)};
    TMemo* memo = nullptr;
    QLineEdit* edit = nullptr;
    TButton* other = nullptr;
    TButton* ok = nullptr;
};

TEST_F(KeyRouting, EachKeyGoesWhereItBelongs) {
    struct Case {
        const char* name;
        std::vector<QWidget*> focus; // focused in turn; the keys go to the last
        Qt::Key key;
        int result;
    };
    const Case cases[] = {
        {"Enter in the memo stays there", {memo}, Qt::Key_Return, mrNone},
        {"keypad Enter in the memo", {memo}, Qt::Key_Enter, mrNone},
        {"Escape in the memo", {memo}, Qt::Key_Escape, mrNone},
        {"Enter passed on by the edit presses the default", {edit}, Qt::Key_Return, mrOk},
        {"the default survives losing the focus", {ok, edit}, Qt::Key_Return, mrOk},
        {"Enter on the focused plain button presses it", {other}, Qt::Key_Return, 7},
        {"Space on the plain button", {other}, Qt::Key_Space, 7},
        {"Enter on the default button", {ok}, Qt::Key_Enter, mrOk},
        {"Space on the default button", {ok}, Qt::Key_Space, mrOk},
        {"Escape on a button", {ok}, Qt::Key_Escape, mrNone},
        {"Escape in the edit", {edit}, Qt::Key_Escape, mrNone},
        {"Space in the edit types", {edit}, Qt::Key_Space, mrNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.SetModalResult(mrNone);
        for (QWidget* w : c.focus)
            w->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c.focus.back());
        Press(c.key);
        EXPECT_EQ(form.ModalResult(), c.result);
    }
    EXPECT_EQ(memo->Lines(), (QStringList{"one", "two"})) << "the read-only memo kept its text";
}

TEST_F(KeyRouting, DefaultButtonThatCannotBePressedLetsEnterBe) {
    ok->setEnabled(false);
    edit->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(form.ModalResult(), mrNone);

    ok->setEnabled(true);
    ok->SetDefault(TButton::Default::No);
    Press(Qt::Key_Return);
    EXPECT_EQ(form.ModalResult(), mrNone) << "no default button any more";
}

TEST_F(KeyRouting, ClickSetsTheResultBeforeTheHandlerRunsAndTheMemoTabsOn) {
    int seen = -1;
    QObject::connect(ok, &QPushButton::clicked, [&] { seen = form.ModalResult(); });
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(seen, mrOk);

    memo->setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit) << "Tab leaves the memo";
}

} // namespace
