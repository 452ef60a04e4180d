// The menu bar from the keyboard on any layout: F10 and Alt alone select the first
// command, arrows and Enter run one, Escape gives the focus back; Alt with the key at an
// access key's place on the Russian layout runs that command while a Latin layout is
// active.

#include "toolkit/TForm.h"
#include "toolkit/TListBox.h"
#include "toolkit/TMainMenu.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// X keycodes (evdev + 8) of the keys J, D and K.
constexpr quint32 kKeyJ = 44;
constexpr quint32 kKeyD = 40;
constexpr quint32 kKeyK = 45;

// A window with the main window's two commands over a list that holds the focus.
class MenuKeys : public ::testing::Test {
protected:
    void SetUp() override {
        menu = new TMainMenu(&form);
        about = new TMenuItem(menu, QString::fromUtf8("&Об авторах"));
        exit = new TMenuItem(menu, QString::fromUtf8("&Выход"));
        menu->Add(about);
        menu->Add(exit);
        form.SetMenuBar(menu);
        list = new TListBox(form.Client());
        list->setGeometry(0, 0, 200, 80);
        form.SetActiveControl(list);
        QObject::connect(about, &QAction::triggered, [this] { ran.push_back("about"); });
        QObject::connect(exit, &QAction::triggered, [this] { ran.push_back("exit"); });
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        list->setFocus();
    }

    // A key as the window system delivers it: to the focused widget, shortcuts first.
    void Click(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // Alt pressed and released with nothing between.
    void AltAlone() {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    // A Latin letter key with its X keycode, as xcb reports it.
    void Latin(char letter, quint32 keycode, Qt::KeyboardModifiers modifiers) {
        const QString text = QString(QChar(letter));
        const int key = Qt::Key_A + (letter - 'a');
        QWidget* to = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, keycode, letter, 0, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, keycode, letter, 0, text);
        QApplication::sendEvent(to, &release);
        QCoreApplication::processEvents();
    }

    TForm form{TBorderStyle::Single, QSize(200, 80)};
    TMainMenu* menu = nullptr;
    TMenuItem* about = nullptr;
    TMenuItem* exit = nullptr;
    TListBox* list = nullptr;
    std::vector<std::string> ran;
};

TEST_F(MenuKeys, F10AndAltAloneSelectTheFirstCommand) {
    struct Case {
        const char* name;
        bool altAlone; // else F10
        std::vector<Qt::Key> then;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"F10, Enter", false, {Qt::Key_Return}, {"about"}},
        {"F10, Right, Enter", false, {Qt::Key_Right, Qt::Key_Return}, {"exit"}},
        {"F10, Right, Right wraps, Enter",
         false,
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return},
         {"about"}},
        {"F10, Escape", false, {Qt::Key_Escape}, {}},
        {"F10, F10", false, {Qt::Key_F10}, {}},
        {"Alt, Enter", true, {Qt::Key_Return}, {"about"}},
        {"Alt, Left, Enter", true, {Qt::Key_Left, Qt::Key_Return}, {"exit"}},
        {"Alt, Escape", true, {Qt::Key_Escape}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        list->setFocus();
        if (c.altAlone)
            AltAlone();
        else
            Click(Qt::Key_F10);
        EXPECT_EQ(menu->activeAction(), about) << "the first command is not selected";
        EXPECT_TRUE(menu->hasFocus()) << "the menu bar does not have the keyboard";
        for (Qt::Key key : c.then)
            Click(key);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(menu->activeAction(), nullptr) << "a command stays selected";
        EXPECT_EQ(QApplication::focusWidget(), list) << "the focus did not come back";
    }
    // Alt's mode, once used, leaves the other keys working.
    ran.clear();
    Latin('j', kKeyJ, Qt::AltModifier);
    Click(Qt::Key_F10);
    Click(Qt::Key_Return);
    EXPECT_EQ(ran, (std::vector<std::string>{"about", "about"}));
}

// Alt alone puts the keyboard on the menu bar as F10 does, so it must show it as F10
// does: a stray Alt followed by Enter must not run a command unseen.
TEST_F(MenuKeys, AltAloneDrawsTheSelectedCommandAsF10Does) {
    const QImage idle = menu->grab().toImage();
    Click(Qt::Key_F10);
    const QImage byF10 = menu->grab().toImage();
    Click(Qt::Key_Escape);
    AltAlone();
    const QImage byAlt = menu->grab().toImage();
    Click(Qt::Key_Right);
    const QImage secondByAlt = menu->grab().toImage();
    Click(Qt::Key_Escape);
    EXPECT_NE(byF10, idle) << "F10 draws no selection";
    EXPECT_EQ(byAlt, byF10) << "Alt alone draws the selected command otherwise than F10";
    EXPECT_NE(secondByAlt, byAlt) << "Right does not move the drawn selection";
    EXPECT_NE(secondByAlt, idle);
    EXPECT_EQ(menu->grab().toImage(), idle) << "Escape leaves a selection drawn";
}

TEST_F(MenuKeys, AccessKeysByTheirPlaceOnTheRussianLayout) {
    struct Case {
        const char* name;
        char letter;
        quint32 keycode;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"Alt+J is Alt+О", 'j', kKeyJ, Qt::AltModifier, {"about"}},
        {"Alt+D is Alt+В", 'd', kKeyD, Qt::AltModifier, {"exit"}},
        {"Alt+K is Alt+Л, no command", 'k', kKeyK, Qt::AltModifier, {}},
        {"J without Alt does nothing", 'j', kKeyJ, Qt::NoModifier, {}},
        {"Ctrl+Alt+J does nothing", 'j', kKeyJ, Qt::AltModifier | Qt::ControlModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        list->setFocus();
        Latin(c.letter, c.keycode, c.modifiers);
        EXPECT_EQ(ran, c.ran);
    }
}

TEST_F(MenuKeys, CyrillicAccessKeysStillWork) {
    // Alt+В on a Russian layout: the key and its text are the Cyrillic letter.
    QTest::sendKeyEvent(QTest::Press, list, Qt::Key(0x0412), QString::fromUtf8("в"),
                        Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, list, Qt::Key(0x0412), QString::fromUtf8("в"),
                        Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<std::string>{"exit"});
}

TEST_F(MenuKeys, AnAccessKeyAloneRunsItsCommandWhileTheMenuBarHasTheKeyboard) {
    Click(Qt::Key_F10);
    Latin('d', kKeyD, Qt::NoModifier);
    EXPECT_EQ(ran, std::vector<std::string>{"exit"});
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(menu->activeAction(), nullptr);
}

TEST_F(MenuKeys, TheKeysDoNotReachAnotherWindow) {
    TForm other(TBorderStyle::Dialog, QSize(100, 50));
    auto* otherList = new TListBox(other.Client());
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherList->setFocus();
    Latin('j', kKeyJ, Qt::AltModifier);
    Click(Qt::Key_F10);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(menu->activeAction(), nullptr);
}

TEST(RussianLayout, LettersByKeyPlace) {
    EXPECT_EQ(TMainMenu::RussianLetterAt(24), QChar(u'Й'));
    EXPECT_EQ(TMainMenu::RussianLetterAt(kKeyJ), QChar(u'О'));
    EXPECT_EQ(TMainMenu::RussianLetterAt(kKeyD), QChar(u'В'));
    EXPECT_EQ(TMainMenu::RussianLetterAt(49), QChar(u'Ё'));
    EXPECT_EQ(TMainMenu::RussianLetterAt(60), QChar(u'Ю'));
    for (quint32 none : {0u, 23u, 36u, 37u, 50u, 51u, 61u, 65u})
        EXPECT_TRUE(TMainMenu::RussianLetterAt(none).isNull()) << none;
}

} // namespace
