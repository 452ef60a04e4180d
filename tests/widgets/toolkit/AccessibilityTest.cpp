// What the toolkit tells a screen reader: roles, names from captions, the document's text
// through the text interface, and the controls of a window blocked by a modal one.

#include "toolkit/TBitBtn.h"
#include "toolkit/TForm.h"
#include "toolkit/TGroupBox.h"
#include "toolkit/TJPEGImage.h"
#include "toolkit/TLabel.h"
#include "toolkit/TListBox.h"
#include "toolkit/TMainMenu.h"
#include "toolkit/TMemo.h"
#include "toolkit/TRichEdit.h"

#include <QAccessible>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QAccessibleInterface* Accessible(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

} // namespace

TEST(Accessibility, PaintedControlsAreNamedByTheirCaptions) {
    TForm form(TBorderStyle::Single, QSize(200, 100));
    form.setWindowTitle("Main");
    TForm dialog(TBorderStyle::Dialog, QSize(100, 50));
    auto* label = new TLabel(form.Client(), "&Name && more");
    auto* box = new TGroupBox(form.Client(), " Labs ");
    auto* list = new TListBox(box);
    box->SetFillControl(list);

    EXPECT_EQ(Accessible(&form)->role(), QAccessible::Window);
    EXPECT_EQ(Accessible(&dialog)->role(), QAccessible::Dialog);
    EXPECT_EQ(Accessible(label)->role(), QAccessible::StaticText);
    EXPECT_EQ(Accessible(label)->text(QAccessible::Name), "Name & more");
    label->SetCaption(" Lab 2");
    EXPECT_EQ(Accessible(label)->text(QAccessible::Name), " Lab 2") << "a new caption, a new name";
    EXPECT_EQ(Accessible(box)->role(), QAccessible::Grouping);
    EXPECT_EQ(Accessible(list)->text(QAccessible::Name), "Labs");
}

TEST(Accessibility, TheTextAreaIsAReadOnlyDocumentWithItsText) {
    TRichEdit edit(nullptr);
    edit.setPlainText("first line\nsecond");
    QAccessibleInterface* a = Accessible(&edit);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Document);
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_FALSE(a->state().editable);
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->characterCount(), 17);
    EXPECT_EQ(text->text(0, -1), "first line\nsecond");
    EXPECT_EQ(text->text(11, 17), "second");
    EXPECT_EQ(text->text(15, 99), "nd") << "an end past the text is the text's end";

    text->setSelection(0, 6, 10);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(text->selectionCount(), 1);
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setCursorPosition(99);
    EXPECT_EQ(text->cursorPosition(), 17) << "the cursor stays inside the document";
}

namespace {

// A main window with a button, a list and a menu command, and a dialog to show over it.
struct BlockedWindow {
    BlockedWindow() {
        menu = new TMainMenu(&main);
        item = new TMenuItem(menu, QString::fromUtf8("&Об авторах"));
        menu->Add(item);
        main.SetMenuBar(menu);
        button = new TBitBtn(main.Client(), "Open");
        list = new TListBox(main.Client());
        list->setGeometry(0, 30, 200, 60);
        list->Items().Add("first");
        list->Items().Add("second");
        QObject::connect(button, &QPushButton::clicked, [this] { ++pressed; });
        QObject::connect(item, &QAction::triggered, [this] { ++triggered; });
        main.show();
    }
    // Presses the control through its description the way a screen reader does.
    static void Press(QObject* control) {
        QAccessibleInterface* a = Accessible(control);
        if (a && a->actionInterface())
            a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    QAccessibleInterface* Entry(int row) const {
        QAccessibleInterface* table = Accessible(list);
        return table && table->tableInterface() ? table->tableInterface()->cellAt(row, 0) : nullptr;
    }

    TForm main{TBorderStyle::Single, QSize(200, 100)};
    TForm dialog{TBorderStyle::Dialog, QSize(100, 50)};
    TMainMenu* menu;
    TMenuItem* item;
    TBitBtn* button;
    TListBox* list;
    int pressed = 0;
    int triggered = 0;
};

} // namespace

// A screen reader reaches the controls of a window that a modal one blocks through their
// descriptions, past the blocked mouse and keyboard: there they must be disabled and do
// nothing, and come back once the modal window is gone.
TEST(Accessibility, ControlsOfABlockedWindowAreDisabledAndDoNothing) {
    BlockedWindow w;
    QObject* controls[] = {&w.main, w.menu, w.item, w.button, w.list};
    for (QObject* c : controls)
        EXPECT_FALSE(Accessible(c)->state().disabled) << c->metaObject()->className();
    EXPECT_FALSE(Accessible(w.button)->actionInterface()->actionNames().isEmpty());

    bool checked = false;
    QTimer::singleShot(0, &w.dialog, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.dialog.IsShownModally(); }));
        for (QObject* c : controls) {
            SCOPED_TRACE(c->metaObject()->className());
            QAccessibleInterface* a = Accessible(c);
            EXPECT_TRUE(a->state().disabled);
            EXPECT_FALSE(a->state().focusable);
            if (a->actionInterface()) {
                EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty());
            }
        }
        BlockedWindow::Press(w.button);
        BlockedWindow::Press(w.item);
        QAccessibleInterface* entry = w.Entry(1);
        ASSERT_TRUE(entry);
        if (entry->actionInterface())
            entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        Accessible(w.list)->tableInterface()->selectRow(0);
        QTest::qWait(300); // a press through the description clicks once its animation is over
        EXPECT_EQ(w.pressed, 0) << "the button ran";
        EXPECT_EQ(w.triggered, 0) << "the menu command ran";
        EXPECT_EQ(w.list->ItemIndex(), -1) << "the list took a selection";
        // The dialog's own controls are not blocked.
        EXPECT_FALSE(Accessible(&w.dialog)->state().disabled);
        checked = true;
        w.dialog.SetModalResult(mrOk);
    });
    w.dialog.ShowModal();
    ASSERT_TRUE(checked);

    for (QObject* c : controls)
        EXPECT_FALSE(Accessible(c)->state().disabled) << c->metaObject()->className();
    BlockedWindow::Press(w.button);
    BlockedWindow::Press(w.item);
    QTest::qWait(300);
    EXPECT_EQ(w.pressed, 1);
    EXPECT_EQ(w.triggered, 1);
}

// What the user meets without a caption: no window is sized by its edges, the menu bar,
// a scroll bar, a read-only memo and the picture are named, the menu command by its
// caption with its access key.
TEST(Accessibility, ControlsWithoutACaptionAreNamed) {
    BlockedWindow w;
    EXPECT_FALSE(Accessible(&w.main)->state().sizeable);
    EXPECT_FALSE(Accessible(&w.dialog)->state().sizeable);
    EXPECT_EQ(Accessible(w.menu)->text(QAccessible::Name), QString::fromUtf8("Меню"));
    EXPECT_EQ(Accessible(w.item)->text(QAccessible::Name), QString::fromUtf8("Об авторах"));
    EXPECT_EQ(Accessible(w.item)->text(QAccessible::Accelerator), QString::fromUtf8("Alt+О"));
    EXPECT_EQ(Accessible(w.item)->role(), QAccessible::MenuItem);

    auto* edit = new TRichEdit(w.dialog.Client());
    QAccessibleInterface* bar = Accessible(edit->verticalScrollBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QString::fromUtf8("Вертикальная прокрутка"));

    auto* memo = new TMemo(w.dialog.Client());
    memo->SetLines({"  Course of ", "lab works"});
    memo->setReadOnly(true);
    EXPECT_EQ(Accessible(memo)->text(QAccessible::Name), "Course of lab works");

    auto* picture = new TJPEGImage(w.dialog.Client());
    EXPECT_EQ(Accessible(picture)->role(), QAccessible::Graphic);
    EXPECT_EQ(Accessible(picture)->text(QAccessible::Name), QString::fromUtf8("Рисунок"));
}

namespace {

// A document of a paragraph, a two-row table (the second cell of two paragraphs), a power
// of ten and a bold, italic heading, loaded as the viewer loads it.
constexpr char kTableDocument[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Sizes\\par"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Type\\cell Bytes\\cell\\row "
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl long\\cell 4\\par or 8\\cell\\row "
    "\\pard Up to 9,2\\'b710{\\super 18} values\\par"
    "{\\b\\i\\fs32 Heading}\\par}";

} // namespace

// A screen reader reads the document as text: cells apart, each row a line, a power as
// a power; its caret and selection land on the characters they name, and each stretch
// tells its look.
TEST(Accessibility, TheDocumentReadsTablesAndSuperscriptsAsTextWithTheirLook) {
    QTemporaryDir dir;
    QFile file(dir.filePath("table.rtf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kTableDocument);
    file.close();
    TRichEdit edit(nullptr);
    edit.resize(400, 300);
    edit.LoadFromFile(FilePath(file.fileName()));
    QAccessibleTextInterface* text = Accessible(&edit)->textInterface();
    ASSERT_TRUE(text);
    const QString expected = QString::fromUtf8("Sizes\nType\tBytes\nlong\t4 or 8\n"
                                               "Up to 9,2·10^18 values\nHeading\n");
    const QString all = text->text(0, -1);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(text->characterCount(), expected.size());
    EXPECT_FALSE(all.contains(QChar(0xFDD0)) || all.contains(QChar(0xFDD1)));

    // Offsets after the inserted "^" still name the document's characters.
    const int values = int(expected.indexOf("values"));
    text->setSelection(0, values, values + 6);
    EXPECT_EQ(edit.textCursor().selectedText(), "values");
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, values);
    EXPECT_EQ(end, values + 6);
    const int bytes = int(expected.indexOf("Bytes"));
    text->setCursorPosition(bytes);
    EXPECT_EQ(text->cursorPosition(), bytes);

    struct Look {
        const char* at;
        const char* has;
    };
    const Look looks[] = {{"Heading", "font-weight:bold;"}, {"Heading", "font-style:italic;"},
                          {"Heading", "font-size:16pt;"},   {"18", "text-position:super;"},
                          {"Sizes", "font-size:12pt;"},     {"Sizes", "font-weight:normal;"},
                          {"Sizes", "font-family:Arial;"}};
    for (const Look& l : looks) {
        SCOPED_TRACE(std::string(l.at) + " " + l.has);
        const int offset = int(expected.indexOf(QString::fromUtf8(l.at)));
        const QString attributes = text->attributes(offset, &start, &end);
        EXPECT_TRUE(attributes.contains(QString::fromUtf8(l.has))) << attributes.toStdString();
        EXPECT_LE(start, offset);
        EXPECT_GE(end, offset + int(strlen(l.at)));
    }
    edit.SetZoomPercent(200);
    const int heading = int(expected.indexOf("Heading"));
    EXPECT_TRUE(text->attributes(heading, &start, &end).contains("font-size:16pt;"))
        << "the zoom changed the document's size";
}
