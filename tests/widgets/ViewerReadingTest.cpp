// Reading comfort in the viewer: zoom in steps (keys and Ctrl+wheel) that scales every part
// of the document and keeps the place in view, and the find field over the title strip.

#include "Ink.h"
#include "Mouse.h"
#include "TestFiles.h"
#include "ViewerSupport.h"

#include "reading/PlainTextLayout.h"
#include "reading/SelectedText.h"
#include "richtext/BlockCuts.h"
#include "richtext/DocumentLimits.h"
#include "toolkit/Font.h"
#include "toolkit/TRichEdit.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace ViewerTest;
using namespace WidgetTest;

namespace {

class Reading : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFontSubstitutions();
        Unit1::Dragging = false;
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        Form1->show();
        Form1->move(100, 100);
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        Form1->RichEdit1->setFocus();
    }
    void TearDown() override {
        Form1 = nullptr;
        form_.reset();
    }
    void Load(const QByteArray& bytes) {
        Form1->RichEdit1->LoadFromFile(
            WriteFile(dir_, QStringLiteral("doc%1.thr").arg(++files_), bytes));
        QCoreApplication::processEvents();
    }
    // Keys go to whatever has the focus, through the window's shortcuts, as typed.
    static void Key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Form1;
        QTest::keyClick(target, k, modifiers);
    }
    static void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
        QWidget* viewport = Form1->RichEdit1->viewport();
        const QPointF at(50, 50);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
    static int Zoom() { return Form1->RichEdit1->ZoomPercent(); }
    static FindField* Field() { return Form1->FindField1; }
    // Opens the field, types the needle and waits for the whole search.
    static void Find(const QString& needle) {
        Key(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(Field()->IsOpen());
        Field()->Edit()->clear();
        Type(needle);
        ASSERT_TRUE(QTest::qWaitFor([] { return Field()->Search().IsFinished(); }, 10000));
    }
    // Types text as a keyboard would, letter by letter (Cyrillic included).
    static void Type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Field()->Edit(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Field()->Edit(), &release);
        }
    }
    static int selectionStart() { return Form1->RichEdit1->textCursor().selectionStart(); }

    QTemporaryDir dir_;
    int files_ = 0;
    std::unique_ptr<TForm1> form_;
};

QByteArray ManyLines(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "Line " + QByteArray::number(i) + "\r\n";
    return text;
}

} // namespace

TEST_F(Reading, ZoomGoesInStepsByKeysAndCtrlWheelWithinItsBounds) {
    Load("Some text");
    struct Case {
        const char* what;
        std::function<void()> act;
        int from, to;
    };
    const std::vector<Case> cases{
        {"Ctrl+Plus", [] { Key(Qt::Key_Plus, Qt::ControlModifier); }, 100, 110},
        {"Ctrl+=", [] { Key(Qt::Key_Equal, Qt::ControlModifier); }, 100, 110},
        {"Ctrl+Minus", [] { Key(Qt::Key_Minus, Qt::ControlModifier); }, 100, 90},
        {"Ctrl+keypad plus", [] { Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); },
         100, 110},
        {"Ctrl+0", [] { Key(Qt::Key_0, Qt::ControlModifier); }, 250, 100},
        {"Ctrl+Plus at the top", [] { Key(Qt::Key_Plus, Qt::ControlModifier); }, 400, 400},
        {"Ctrl+Minus at the bottom", [] { Key(Qt::Key_Minus, Qt::ControlModifier); }, 50, 50},
        {"a notch of Ctrl+wheel up", [] { Wheel(120, Qt::ControlModifier); }, 100, 110},
        {"two notches down", [] { Wheel(-240, Qt::ControlModifier); }, 100, 80},
        {"two half notches",
         [] {
             Wheel(60, Qt::ControlModifier);
             Wheel(60, Qt::ControlModifier);
         },
         100, 110},
        {"a half notch", [] { Wheel(60, Qt::ControlModifier); }, 100, 100},
        {"the wheel without Ctrl", [] { Wheel(120, Qt::NoModifier); }, 100, 100},
        {"Ctrl+Plus in the find field",
         [] {
             Key(Qt::Key_F, Qt::ControlModifier);
             Key(Qt::Key_Plus, Qt::ControlModifier);
             Key(Qt::Key_Escape);
         },
         100, 110},
    };
    for (const Case& c : cases) {
        Form1->RichEdit1->SetZoomPercent(100);
        Form1->RichEdit1->SetZoomPercent(c.from);
        Wheel(0, Qt::NoModifier); // a wheel turn without Ctrl drops a half notch left over
        c.act();
        EXPECT_EQ(Zoom(), c.to) << c.what;
    }
    // Eight steps from 100 reach 400; seven from 100 reach 50.
    Form1->RichEdit1->SetZoomPercent(100);
    for (int i = 0; i < 8; ++i)
        Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Zoom(), 400);
}

TEST_F(Reading, EveryPartOfTheDocumentScalesAndComesBackExactly) {
    // Text in pixels, an indented paragraph, a table of fixed column widths with padded
    // cells, and a picture of a given size.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24"
        "\\pard\\li720\\fi360\\sa150 Indented text\\par"
        "\\trowd\\trgaph108\\cellx1500\\cellx3000\\pard\\intbl A\\cell B\\cell\\row"
        "\\pard{\\pict\\pngblip\\picwgoal1500\\pichgoal750 " +
        png.toHex() + "}\\par}";
    Load(rtf);
    QTextDocument* doc = Form1->RichEdit1->document();

    struct Measures {
        int fontPixels;
        double leftMargin, textIndent, bottomMargin, columnWidth, cellPadding, imageWidth,
            imageHeight, documentMargin;
    };
    auto measure = [doc] {
        Measures m{};
        const QTextBlock first = doc->begin();
        m.fontPixels =
            first.begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize);
        m.leftMargin = first.blockFormat().leftMargin();
        m.textIndent = first.blockFormat().textIndent();
        m.bottomMargin = first.blockFormat().bottomMargin();
        for (QTextFrame* frame : doc->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                m.columnWidth = table->format().columnWidthConstraints().value(0).rawValue();
                m.cellPadding = table->cellAt(0, 0).format().toTableCellFormat().leftPadding();
            }
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat()) {
                    m.imageWidth = it.fragment().charFormat().toImageFormat().width();
                    m.imageHeight = it.fragment().charFormat().toImageFormat().height();
                }
        m.documentMargin = doc->rootFrame()->frameFormat().leftMargin();
        return m;
    };
    const Measures loaded = measure();
    ASSERT_EQ(loaded.fontPixels, 16);
    ASSERT_GT(loaded.leftMargin, 0);
    ASSERT_GT(loaded.columnWidth, 0);
    ASSERT_GT(loaded.cellPadding, 0);
    ASSERT_EQ(loaded.imageWidth, 100);
    const QSizeF loadedSize = doc->size();

    for (int percent : {200, 50}) {
        Form1->RichEdit1->SetZoomPercent(percent);
        const double s = percent / 100.0;
        const Measures m = measure();
        EXPECT_EQ(m.fontPixels, qRound(16 * s)) << percent;
        EXPECT_DOUBLE_EQ(m.leftMargin, loaded.leftMargin * s) << percent;
        EXPECT_DOUBLE_EQ(m.textIndent, loaded.textIndent * s) << percent;
        EXPECT_DOUBLE_EQ(m.bottomMargin, loaded.bottomMargin * s) << percent;
        EXPECT_DOUBLE_EQ(m.columnWidth, loaded.columnWidth * s) << percent;
        EXPECT_DOUBLE_EQ(m.cellPadding, loaded.cellPadding * s) << percent;
        EXPECT_DOUBLE_EQ(m.imageWidth, loaded.imageWidth * s) << percent;
        EXPECT_DOUBLE_EQ(m.imageHeight, loaded.imageHeight * s) << percent;
        EXPECT_DOUBLE_EQ(m.documentMargin, loaded.documentMargin * s) << percent;
        EXPECT_NEAR(doc->size().height() / loadedSize.height(), s, 0.25 * s) << percent;
    }
    Key(Qt::Key_0, Qt::ControlModifier);
    const Measures back = measure();
    EXPECT_EQ(back.fontPixels, loaded.fontPixels);
    EXPECT_EQ(back.leftMargin, loaded.leftMargin);
    EXPECT_EQ(back.columnWidth, loaded.columnWidth);
    EXPECT_EQ(back.imageWidth, loaded.imageWidth);
    EXPECT_EQ(back.documentMargin, loaded.documentMargin);
    EXPECT_EQ(doc->size(), loadedSize);
}

TEST_F(Reading, TheZoomHoldsForLaterDocumentsAndShowings) {
    Load("Plain text");
    auto fontPixels = [] {
        return Form1->RichEdit1->document()->begin().begin().fragment().charFormat().intProperty(
            QTextFormat::FontPixelSize);
    };
    ASSERT_EQ(fontPixels(), 11);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_EQ(Zoom(), 125);
    EXPECT_EQ(fontPixels(), 14); // 13.75
    Form1->hide();
    Load("Another document");
    Form1->show();
    EXPECT_EQ(Zoom(), 125);
    EXPECT_EQ(fontPixels(), 14);
}

TEST_F(Reading, TheLineAtTheTopStaysThereWhileTheZoomChanges) {
    Load(ManyLines(3000));
    TRichEdit* edit = Form1->RichEdit1;
    QScrollBar* bar = edit->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QTextDocument* doc = edit->document();
    const int line = doc->findBlock(edit->PositionAtTop()).blockNumber();
    ASSERT_GT(line, 100);
    for (int percent : {400, 50, 90, 100}) {
        edit->SetZoomPercent(percent);
        EXPECT_EQ(doc->findBlock(edit->PositionAtTop()).blockNumber(), line) << percent;
    }
    // A selection low in the view (a found match) stays in view too.
    QTextCursor selected(doc->findBlockByNumber(line + 15));
    selected.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit->setTextCursor(selected);
    ASSERT_TRUE(edit->viewport()->rect().contains(edit->cursorRect()));
    edit->SetZoomPercent(400);
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect()));
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("Line %1").arg(line + 15));
}

TEST_F(Reading, FindCountsMatchesWithoutRegardToCase) {
    struct Case {
        const char* needle;
        int count;
        const char* status;
        const char* first; // the text of the first match, as the document has it
    };
    const Case cases[] = {
        {"массив", 3, "1 из 3", "Массив"},       {"МАССИВ", 3, "1 из 3", "Массив"},
        {"ёлка", 3, "1 из 3", "Ёлка"},           {"TABLE", 2, "1 из 2", "Table"},
        {"елка", 3, "1 из 3", "Ёлка"},        // е finds ё too
        {"ёмкость", 0, "Нет совпадений", ""}, // and ё only ё: the text has "емкость"
        {"в, м", 1, "1 из 1", "в, М"},           {"ив", 3, "1 из 3", "ив"},
        {"постр", 0, "Нет совпадений", ""}, // across a line break
        {"нет такого", 0, "Нет совпадений", ""},
    };
    Load(Cp1251("Массив, МАССИВ и массив. Ёлка ёлка ЁЛКА. Table tAbLe емкость\r\nпо\r\nстрокам"));
    for (const Case& c : cases) {
        Form1->RichEdit1->moveCursor(QTextCursor::Start);
        Field()->Close();
        Find(QString::fromUtf8(c.needle));
        EXPECT_EQ(int(Field()->Search().Matches().size()), c.count) << c.needle;
        EXPECT_EQ(Field()->Status(), QString::fromUtf8(c.status)) << c.needle;
        if (c.count > 0) {
            EXPECT_EQ(Form1->RichEdit1->textCursor().selectedText(), QString::fromUtf8(c.first))
                << c.needle;
        }
    }
    // An emptied field says nothing.
    Field()->Edit()->clear();
    EXPECT_EQ(Field()->Status(), QString());
}

TEST_F(Reading, FindsInTableCellsAndPlainTextOfManyLines) {
    Load("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 before\\par"
         "\\trowd\\cellx1500\\cellx3000 one\\cell needle\\cell\\row"
         "\\pard needle after\\par}");
    Find(QStringLiteral("needle"));
    ASSERT_EQ(Field()->Search().Matches().size(), 2u);
    EXPECT_EQ(Form1->RichEdit1->textCursor().selectedText(), QStringLiteral("needle"));

    // Past 100 000 lines a paragraph holds several lines: matches keep their positions.
    QByteArray text = ManyLines(120000);
    text += "needle at the end";
    Load(text);
    Find(QStringLiteral("needle"));
    ASSERT_EQ(Field()->Search().Matches().size(), 1u);
    EXPECT_EQ(Form1->RichEdit1->textCursor().selectedText(), QStringLiteral("needle"));
    Find(QStringLiteral("line 119999"));
    ASSERT_EQ(Field()->Search().Matches().size(), 1u);
    EXPECT_EQ(Form1->RichEdit1->textCursor().selectedText(), QStringLiteral("Line 119999"));
    Find(QStringLiteral("line 1"));
    EXPECT_EQ(Field()->Search().Matches().size(), 1u + 10 + 100 + 1000 + 10000 + 20000);
}

TEST_F(Reading, EnterAndF3StepThroughTheMatchesAndWrap) {
    Load("ab ab xx ab");
    Find(QStringLiteral("ab"));
    ASSERT_EQ(Field()->Status(), QStringLiteral("1 из 3"));
    EXPECT_EQ(selectionStart(), 0);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current; // 1-based, as shown
        int position;
    };
    const Step steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 2, 3},    {Qt::Key_Enter, Qt::NoModifier, 3, 9},
        {Qt::Key_Return, Qt::NoModifier, 1, 0},    {Qt::Key_Return, Qt::ShiftModifier, 3, 9},
        {Qt::Key_Return, Qt::ShiftModifier, 2, 3}, {Qt::Key_F3, Qt::NoModifier, 3, 9},
        {Qt::Key_F3, Qt::NoModifier, 1, 0},        {Qt::Key_F3, Qt::ShiftModifier, 3, 9},
        {Qt::Key_F3, Qt::ShiftModifier, 2, 3},
    };
    for (const Step& s : steps) {
        Key(s.key, s.modifiers);
        EXPECT_EQ(Field()->Status(), QStringLiteral("%1 из 3").arg(s.current));
        EXPECT_EQ(selectionStart(), s.position);
        EXPECT_TRUE(Field()->Edit()->hasFocus());
    }
    // Typing on from the current match keeps it when it still matches.
    QTest::keyClick(Field()->Edit(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([] { return Field()->Search().IsFinished(); }));
    EXPECT_EQ(Field()->Status(), QStringLiteral("2 из 2"));
    EXPECT_EQ(selectionStart(), 3);
}

TEST_F(Reading, EveryMatchInViewIsMarkedAndTheCurrentOneInTheSelectionColour) {
    Load("word and word and word");
    Find(QStringLiteral("WORD"));
    Key(Qt::Key_Return);
    const QList<QTextEdit::ExtraSelection> marks = Form1->RichEdit1->extraSelections();
    ASSERT_EQ(marks.size(), 3);
    const QColor highlight =
        Form1->RichEdit1->palette().color(QPalette::Active, QPalette::Highlight);
    int current = 0;
    for (const QTextEdit::ExtraSelection& mark : marks) {
        EXPECT_EQ(mark.cursor.selectedText(), QStringLiteral("word"));
        if (mark.format.background().color() == highlight) {
            ++current;
            EXPECT_EQ(mark.cursor.selectionStart(), 9);
        }
    }
    EXPECT_EQ(current, 1);
    // Drawn: the current match shows the selection colour although the text has no focus.
    const QImage shot = Form1->RichEdit1->viewport()->grab().toImage();
    bool found = false;
    for (int y = 0; y < 30 && !found; ++y)
        for (int x = 0; x < 200 && !found; ++x)
            found = QColor(shot.pixel(x, y)) == highlight;
    EXPECT_TRUE(found);
}

TEST_F(Reading, EscapeClosesTheFieldAndOtherwiseDoesNothing) {
    Load("one two three two");
    // F3 before anything was searched opens the field.
    Key(Qt::Key_F3);
    ASSERT_TRUE(Field()->IsOpen());
    EXPECT_TRUE(Field()->Edit()->hasFocus());
    Type(QStringLiteral("two"));
    ASSERT_TRUE(QTest::qWaitFor([] { return Field()->Search().IsFinished(); }));
    Key(Qt::Key_Return);
    Form1->RichEdit1->setFocus(); // as a click in the text would
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Field()->IsOpen());
    EXPECT_TRUE(Form1->RichEdit1->hasFocus());
    EXPECT_TRUE(Form1->RichEdit1->extraSelections().isEmpty());
    EXPECT_EQ(selectionStart(), 14) << "the current match stays selected";
    // With no field open Escape does nothing.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_TRUE(Form1->RichEdit1->hasFocus());
    EXPECT_EQ(selectionStart(), 14);
    // F3 now reopens the field on the same search and goes on.
    Key(Qt::Key_F3);
    EXPECT_TRUE(Field()->IsOpen());
    EXPECT_EQ(Field()->Status(), QStringLiteral("1 из 2"));
    EXPECT_EQ(selectionStart(), 4);
}

// A search of a large document runs on after the keystroke, in slices. Escape, the viewer's
// closing and a new document each end it there and then: a match found later must not
// move the selection in a text no one reads (it would also lay the text out up to it).
TEST_F(Reading, EscapeClosingAndANewDocumentStopARunningSearch) {
    QByteArray text;
    for (int i = 0; i < 400000; ++i)
        text += "some words on a line\n";
    text += "needle at the end";
    Load(text);
    Field()->Search().SetSliceMilliseconds(1);
    enum class Stop { Escape, CloseViewer, NewDocument };
    for (const Stop stop : {Stop::Escape, Stop::CloseViewer, Stop::NewDocument}) {
        SCOPED_TRACE(int(stop));
        if (!Form1->isVisible()) {
            Form1->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
        }
        Form1->RichEdit1->moveCursor(QTextCursor::Start);
        Key(Qt::Key_F, Qt::ControlModifier);
        Field()->Edit()->clear();
        Type(QStringLiteral("needle"));
        ASSERT_FALSE(Field()->Search().IsFinished()) << "the document is searched in one slice";
        switch (stop) {
        case Stop::Escape:
            Key(Qt::Key_Escape);
            break;
        case Stop::CloseViewer:
            Form1->close();
            break;
        case Stop::NewDocument:
            Load(text);
            break;
        }
        EXPECT_TRUE(Field()->Search().IsFinished());
        const int selected = selectionStart();
        QTest::qWait(300);
        EXPECT_EQ(selectionStart(), selected) << "a late match was selected";
        EXPECT_LT(selectionStart(), text.size() / 2);
        EXPECT_EQ(Field()->Current(), -1);
    }
}

// Plain text is laid out only where it is shown: the end of a long text, or a match near
// it, is reached without laying out what comes before.
TEST_F(Reading, PlainTextIsLaidOutOnlyWhereItIsShown) {
    QByteArray text = ManyLines(300000);
    text += "needle at the end";
    Load(text);
    QTextEdit* edit = Form1->RichEdit1;
    const auto* layout = qobject_cast<const PlainTextLayout*>(edit->document()->documentLayout());
    ASSERT_NE(layout, nullptr);
    EXPECT_LT(layout->LaidOutBlocks(), 50);

    struct Case {
        const char* what;
        std::function<void()> action;
        int position; // where the caret must be, in view
    };
    const int end = edit->document()->characterCount() - 1;
    const Case cases[] = {
        {"Ctrl+End", [] { Key(Qt::Key_End, Qt::ControlModifier); }, end},
        {"Ctrl+Home", [] { Key(Qt::Key_Home, Qt::ControlModifier); }, 0},
        {"a match at the end", [] { Find(QStringLiteral("needle")); }, end - 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.action();
        QCoreApplication::processEvents();
        edit->viewport()->repaint();
        EXPECT_EQ(edit->textCursor().position(), c.position);
        EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect().center()));
        EXPECT_LT(layout->LaidOutBlocks(), 100) << "laid out far more than is shown";
    }

    // An RTF document keeps Qt's own layout (tables, frames, paragraph formats).
    Load("{\\rtf1 text\\par}");
    EXPECT_EQ(qobject_cast<const PlainTextLayout*>(edit->document()->documentLayout()), nullptr);
}

// Laid out, plain text stands where Qt's own layout puts it: each block's place and height,
// wrapped lines included, and a click finds the character drawn there.
TEST_F(Reading, PlainTextStandsWhereQtsLayoutPutsIt) {
    QByteArray text;
    for (int i = 0; i < 60; ++i)
        text += QByteArray("word ").repeated(i * 3 % 50) + "end\r\n";
    text += "\r\n\tlast";
    Load(text);
    QTextEdit* edit = Form1->RichEdit1;
    QTextDocument* shown = edit->document();
    ASSERT_NE(qobject_cast<PlainTextLayout*>(shown->documentLayout()), nullptr);
    std::unique_ptr<QTextDocument> qt(shown->clone()); // with Qt's own layout
    qt->setPageSize(shown->pageSize());
    ASSERT_EQ(qt->blockCount(), shown->blockCount());
    for (int b = 0; b < shown->blockCount(); ++b) {
        const QRectF ours = shown->documentLayout()->blockBoundingRect(shown->findBlockByNumber(b));
        const QRectF theirs = qt->documentLayout()->blockBoundingRect(qt->findBlockByNumber(b));
        EXPECT_NEAR(ours.top(), theirs.top(), 0.5) << b;
        EXPECT_NEAR(ours.height(), theirs.height(), 0.5) << b;
        EXPECT_EQ(ours.left(), theirs.left()) << b;
    }
    for (int position : {0, 3, 40, 400, 2000, shown->characterCount() - 1}) {
        QTextCursor at(shown);
        at.setPosition(std::min(position, shown->characterCount() - 1));
        edit->setTextCursor(at);
        edit->ensureCursorVisible();
        const QRect r = edit->cursorRect();
        EXPECT_EQ(edit->cursorForPosition(r.center()).position(), at.position()) << position;
    }
}

// A line longer than a block may be is shown cut into blocks; find sees the line as the
// file holds it, and a phrase across the cut is found and selected whole.
TEST_F(Reading, FindSeesALineCutIntoBlocksAsTheFileHoldsIt) {
    // The phrase's one space is the line's one break opportunity, just before the bound.
    const int before = int(kDocumentMaxBlockChars) - 100;
    const int total = std::max(20000, int(kDocumentMaxBlockChars) * 2 + 100); // cut twice at least
    const QByteArray line =
        QByteArray(before, 'x') + Cp1251("бета гамма") + QByteArray(total - before - 10, 'x');
    Load(line + "\r\n" + Cp1251("бета") + "\r\n");
    const QTextDocument* doc = Form1->RichEdit1->document();
    ASSERT_TRUE(IsCutContinuation(doc->findBlock(before + 5 + 1)))
        << "the line is not cut inside the phrase";
    Find(QString::fromUtf8("БЕТА ГАММА"));
    ASSERT_EQ(Field()->Search().Matches().size(), 1u);
    EXPECT_EQ(Field()->Status(), QString::fromUtf8("1 из 1"));
    const QTextCursor selected = Form1->RichEdit1->textCursor();
    EXPECT_EQ(selected.selectionStart(), before);
    EXPECT_EQ(SelectedText(selected), QString::fromUtf8("бета гамма"));
    // Words on either side of the cut, and each piece alone, are still found where they are.
    Find(QString::fromUtf8("гамма"));
    EXPECT_EQ(Field()->Search().Matches().size(), 1u);
    Find(QString::fromUtf8("бета"));
    EXPECT_EQ(Field()->Search().Matches().size(), 2u);

    Find(QStringLiteral("xxxxxxxxxx"));
    EXPECT_EQ(Field()->Search().Matches().size(), size_t(before / 10 + (total - before - 10) / 10))
        << "x runs across the cuts at the bound";
}

TEST_F(Reading, ANewDocumentClosesTheFieldAndF3SearchesIt) {
    Load("alpha beta");
    Find(QStringLiteral("beta"));
    ASSERT_EQ(Field()->Search().Matches().size(), 1u);
    Load("beta gamma beta beta");
    EXPECT_FALSE(Field()->IsOpen());
    EXPECT_TRUE(Form1->RichEdit1->extraSelections().isEmpty());
    Key(Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor([] { return Field()->Search().IsFinished(); }));
    EXPECT_EQ(Field()->Edit()->text(), QStringLiteral("beta"));
    EXPECT_EQ(Field()->Status(), QStringLiteral("1 из 3"));
    EXPECT_EQ(selectionStart(), 0);
}

// The open field covers the strip's end: a long title ends in an ellipsis before it, and
// comes back whole when the field closes; a count of seven digits is shown whole.
TEST_F(Reading, ALongTitleEndsBeforeTheFieldAndALargeCountFitsIt) {
    Form1->Label1->SetCaption(
        QString::fromUtf8(" Лабораторная работа №4. Одномерные и двумерные массивы, их обработка"));
    const QRgb white = qRgb(255, 255, 255);
    const Ink whole = InkOf(GrabOf(Form1->Label1), white);
    Key(Qt::Key_F, Qt::ControlModifier);
    const int fieldLeft = Field()->x() - Form1->Label1->x();
    ASSERT_GT(whole.box.right(), fieldLeft);
    EXPECT_LT(InkOf(GrabOf(Form1->Label1), white).box.right(), fieldLeft)
        << "the title runs under the field";
    Key(Qt::Key_Escape);
    EXPECT_EQ(InkOf(GrabOf(Form1->Label1), white).box.right(), whole.box.right());

    QByteArray many;
    for (int i = 0; i < 1100000; ++i)
        many += "a ";
    Load(many);
    Find(QStringLiteral("a"));
    ASSERT_EQ(Field()->Status(), QStringLiteral("1 из 1100000"));
    Key(Qt::Key_F3, Qt::ShiftModifier); // back round to the last match
    ASSERT_EQ(Field()->Status(), QStringLiteral("1100000 из 1100000"));
    const QLabel* status = Field()->findChild<QLabel*>();
    ASSERT_TRUE(status);
    EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()))
        << "the count is clipped";
    EXPECT_GT(Field()->Edit()->width(), 60) << "no room is left to type in";
}

TEST_F(Reading, TheFieldSitsLeftOfTheCloseButtonAndTheStripStillDrags) {
    EXPECT_FALSE(Field()->isVisible());
    EXPECT_EQ(Form1->childAt(400, 10), Form1->Label1) << "a closed field takes no mouse";
    Key(Qt::Key_F, Qt::ControlModifier);
    const QRect r = Field()->geometry();
    EXPECT_EQ(r.right() < Form1->SpeedButton1->geometry().left(), true);
    EXPECT_GT(r.left(), Form1->Label1->geometry().center().x());
    EXPECT_TRUE(Form1->Label1->geometry().contains(r));
    EXPECT_TRUE(Field()->isAncestorOf(Form1->childAt(r.center())));

    Mouse mouse(Form1);
    const QPoint start = Form1->geometry().topLeft();
    QPoint p = start + QPoint(100, 10);
    mouse.Press(Qt::LeftButton, p);
    mouse.Move(p + QPoint(30, 20));
    mouse.Release(Qt::LeftButton, p + QPoint(30, 20));
    EXPECT_EQ(Form1->geometry().topLeft(), start + QPoint(30, 20));

    const QPoint moved = Form1->geometry().topLeft();
    p = moved + r.center();
    mouse.Press(Qt::LeftButton, p);
    mouse.Move(p + QPoint(30, 20));
    mouse.Release(Qt::LeftButton, p + QPoint(30, 20));
    EXPECT_EQ(Form1->geometry().topLeft(), moved) << "a press in the field drags nothing";
}

namespace {

// Every format of a document in document order: each paragraph's, its separator's and each
// piece of its text's, then every frame's; the values kept by the zoom left out.
struct FormatsOf {
    std::vector<QMap<int, QVariant>> all;
    std::vector<int> pixelSizes; // of the text pieces that have one
    std::vector<double> leftMargins;

    explicit FormatsOf(const QTextDocument& doc) {
        auto keep = [this](const QTextFormat& format) {
            QMap<int, QVariant> properties = format.properties();
            for (auto it = properties.begin(); it != properties.end();)
                it = it.key() >= QTextFormat::UserProperty ? properties.erase(it) : std::next(it);
            all.push_back(properties);
        };
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            keep(b.blockFormat());
            keep(b.charFormat());
            leftMargins.push_back(b.blockFormat().leftMargin());
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                keep(it.fragment().charFormat());
                if (it.fragment().charFormat().hasProperty(QTextFormat::FontPixelSize))
                    pixelSizes.push_back(
                        it.fragment().charFormat().intProperty(QTextFormat::FontPixelSize));
            }
        }
        std::function<void(QTextFrame*)> frames = [&](QTextFrame* frame) {
            keep(frame->frameFormat());
            for (QTextFrame* child : frame->childFrames())
                frames(child);
        };
        frames(doc.rootFrame());
    }
};

} // namespace

// Runs of paragraphs are scaled together: no paragraph, table cell or piece of text may take
// a neighbour's format, at any scale or back at 100 %.
TEST_F(Reading, EachFormatOfTheFixturesScalesInItsOwnPlace) {
    for (const char* name : {"word_table.rtf", "wordpad_russian.rtf", "lists_unicode.rtf",
                             "pictures.rtf", "fields_objects.rtf"}) {
        QFile file(QStringLiteral(LABDESK_TEST_DATA "/rtf/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        Load(file.readAll());
        QTextDocument* doc = Form1->RichEdit1->document();
        const FormatsOf loaded(*doc);
        Form1->RichEdit1->SetZoomPercent(200);
        const FormatsOf zoomed(*doc);
        ASSERT_EQ(zoomed.pixelSizes.size(), loaded.pixelSizes.size()) << name;
        for (size_t i = 0; i < loaded.pixelSizes.size(); ++i)
            EXPECT_EQ(zoomed.pixelSizes[i], 2 * loaded.pixelSizes[i]) << name << " piece " << i;
        for (size_t i = 0; i < loaded.leftMargins.size(); ++i)
            EXPECT_EQ(zoomed.leftMargins[i], 2 * loaded.leftMargins[i]) << name << " para " << i;
        Key(Qt::Key_0, Qt::ControlModifier);
        const FormatsOf back(*doc);
        ASSERT_EQ(back.all.size(), loaded.all.size()) << name;
        for (size_t i = 0; i < loaded.all.size(); ++i)
            EXPECT_EQ(back.all[i], loaded.all[i]) << name << " format " << i;
    }
}
