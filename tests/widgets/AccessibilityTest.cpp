// What the toolkit tells a screen reader about its own painted controls and the text
// area: roles, names from captions, and the document's text through the text interface.

#include "toolkit/TForm.h"
#include "toolkit/TGroupBox.h"
#include "toolkit/TLabel.h"
#include "toolkit/TListBox.h"
#include "toolkit/TRichEdit.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

QAccessibleInterface* accessible(QObject* o) {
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

    EXPECT_EQ(accessible(&form)->role(), QAccessible::Window);
    EXPECT_EQ(accessible(&dialog)->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible(label)->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible(label)->text(QAccessible::Name), "Name & more");
    label->SetCaption(" Lab 2");
    EXPECT_EQ(accessible(label)->text(QAccessible::Name), " Lab 2") << "a new caption, a new name";
    EXPECT_EQ(accessible(box)->role(), QAccessible::Grouping);
    EXPECT_EQ(accessible(list)->text(QAccessible::Name), "Labs");
}

TEST(Accessibility, TheTextAreaIsAReadOnlyDocumentWithItsText) {
    TRichEdit edit(nullptr);
    edit.setPlainText("first line\nsecond");
    QAccessibleInterface* a = accessible(&edit);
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
