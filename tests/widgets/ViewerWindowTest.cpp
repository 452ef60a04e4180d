// The viewer window on its own: its controls and picture, the title strip's text, the drag
// by the strip and the text area.

#include "ViewerSupport.h"

#include "base/Exception.h"
#include "toolkit/Font.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>

using namespace ViewerTest;

namespace {

// Gives each test a new viewer at a known place. The drag state lives in Unit1's globals rather
// than in the form, so a new form alone does not clear what an earlier test left there; SetUp
// resets it by hand.
class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFontSubstitutions();
        Unit1::Dragging = false;
        Unit1::DragOriginX = Unit1::DragOriginY = 0;
        form_ = std::make_unique<TForm1>();
        Form1 = form_.get();
        Form1->show();
        Form1->move(100, 100);
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        // Lets the pending move to 100,100 and the first paint be handled before a test reads the
        // window's position.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // Cleared before the form is destroyed, so the global does not point at a form that is
        // going away.
        Form1 = nullptr;
        form_.reset();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // EXPECT_TRUE rather than ASSERT_TRUE, which returns without a value and so does not
        // compile in a function with a result.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Uses geometry(), as Mouse::send does, so expected positions and synthetic events share one
    // origin.
    QPoint topLeft() const { return Form1->geometry().topLeft(); }

    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

// The fixed format makes every pixel opaque, so pixels can be compared with qRgb values directly.
QImage grabOf(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A range rather than pure red, so that partly blended edges of red glyphs count too: 255,100,100
// passes, while the paler 255,128,128 does not.
bool isRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110;
}

// Bounding box and count of the pixels that are not the background colour.
struct Ink {
    QRect box;
    int count = 0;
};
Ink inkOf(const QImage& image, QRgb background) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                // The box starts as a null rectangle, and uniting with that yields the other
                // operand, so the first ink pixel sets the box. With no ink it stays null and
                // count stays 0.
                ink.box |= QRect(x, y, 1, 1);
                ++ink.count;
            }
    return ink;
}

} // namespace

TEST_F(ViewerWindow, ControlsSitWhereDesignedAndOnlyTheTextAreaTakesTheFocus) {
    // The sizes fit together with a one-pixel frame: the strip fills rows 1 to 21, row 22 is left
    // for the line, and the text area fills rows 23 to 363 of 365. Both are 641 wide, columns 1 to
    // 641 of 643.
    EXPECT_EQ(Form1->size(), QSize(643, 365));
    EXPECT_TRUE(Form1->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Form1->Panel1->geometry(), QRect(0, 0, 643, 365));
    EXPECT_EQ(Form1->Label1->geometry(), QRect(1, 1, 641, 21));
    EXPECT_EQ(Form1->SpeedButton1->geometry(), QRect(581, 2, 60, 18));
    EXPECT_EQ(Form1->RichEdit1->geometry(), QRect(1, 23, 641, 341));
    EXPECT_EQ(Form1->Label1->font().pixelSize(), 13);
    EXPECT_EQ(Form1->Label1->font().family(), QStringLiteral("Bookman Old Style"));
    EXPECT_EQ(Form1->SpeedButton1->font().pixelSize(), 11);
    EXPECT_TRUE(Form1->SpeedButton1->font().underline());
    EXPECT_EQ(Form1->RichEdit1->font().pixelSize(), 11);
    EXPECT_EQ(Form1->RichEdit1->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_TRUE(Form1->RichEdit1->isReadOnly());
    // The casts give the list a single element type, which the range loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(Form1->Panel1), static_cast<QWidget*>(Form1->Label1),
                       static_cast<QWidget*>(Form1->SpeedButton1)})
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
    // The button lies above the strip and takes the mouse there.
    EXPECT_EQ(Form1->childAt(600, 10), Form1->SpeedButton1);
    // The button starts at column 581, so 570 is still bare strip.
    EXPECT_EQ(Form1->childAt(570, 10), Form1->Label1);
}

TEST_F(ViewerWindow, PictureHasFrameStripLineAndTextArea) {
    // A blank caption and an empty text area keep glyphs away from the sampled points.
    Form1->Label1->SetCaption(QStringLiteral(" "));
    Form1->RichEdit1->clear();
    const QImage image = grabOf(Form1);
    ASSERT_EQ(image.size(), QSize(643, 365));
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Read from the palette at run time, since the tooltip colour depends on the style in use.
    const QRgb info = QApplication::palette().color(QPalette::ToolTipBase).rgb();
    struct Sample {
        int x, y;
        QRgb expected;
        const char* what;
    };
    // The samples sit on the edges of each part. The button covers columns 581 to 640 and rows 2
    // to 19, so column 641 and rows 1, 20 and 21 around it must still show the strip.
    const Sample samples[] = {
        {0, 0, black, "frame top left"},
        {642, 0, black, "frame top right"},
        {0, 364, black, "frame bottom left"},
        {642, 364, black, "frame bottom right"},
        {0, 200, black, "frame left"},
        {642, 200, black, "frame right"},
        {300, 0, black, "frame top"},
        {300, 364, black, "frame bottom"},
        {1, 1, white, "strip top left"},
        {300, 21, white, "strip bottom"},
        {641, 10, white, "strip right of the button"},
        {600, 1, white, "strip above the button"},
        {600, 20, white, "strip below the button"},
        {600, 21, white, "strip bottom below the button"},
        {1, 22, black, "line left"},
        {641, 22, black, "line right"},
        {1, 23, info, "text area top left"},
        {641, 363, info, "text area bottom right"},
        {300, 200, info, "text area middle"},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(QColor(image.pixel(s.x, s.y)), QColor(s.expected)) << s.what;
    EXPECT_NE(image.pixel(584, 10), white) << "the button's face";
    EXPECT_NE(image.pixel(581, 10), black) << "the button stays inside the strip";

    Form1->Label1->SetCaption(QStringLiteral(" Lab"));
    const QImage titled = grabOf(Form1);
    int red = 0;
    // Covers the strip's rows and stops before the button at column 581, so that just the title
    // can supply red pixels.
    for (int y = 1; y <= 21; ++y)
        for (int x = 1; x < 581; ++x)
            red += isRed(titled.pixel(x, y));
    EXPECT_GT(red, 10) << "the title is drawn in red in the strip";
}

// Checks ResolveAmpersands without a widget. The underlined indexes count in the resolved text,
// not in the caption: in "&&&x" the first two give one "&" at index 0 and the third marks "x",
// which is then at index 1. A single ampersand at the end has nothing to mark and is dropped.
TEST(LabelText, AmpersandsUnderlineTheNextCharacterAndDoubleOnesDrawOne) {
    struct Row {
        const char* caption;
        const char* text;
        std::vector<int> underlined;
    };
    const Row rows[] = {
        {"Plain", "Plain", {}}, {"&File", "File", {0}},         {"A&&B", "A&B", {}},
        {"&&&x", "&x", {1}},    {"a&b&c", "abc", {1, 2}},       {"end&", "end", {}},
        {"&&", "&", {}},        {" Lab &one", " Lab one", {5}},
    };
    for (const Row& r : rows) {
        const TLabelText out = ResolveAmpersands(QString::fromUtf8(r.caption));
        EXPECT_EQ(out.text, QString::fromUtf8(r.text)) << r.caption;
        EXPECT_EQ(out.underlined, r.underlined) << r.caption;
    }
}

TEST(LabelText, DrawsUnderlineTabsAndCutsLongTextWithoutWrapping) {
    InstallFontSubstitutions();
    TLabel label(nullptr, QString());
    label.resize(300, 21);
    label.setFont(MakeFont(QStringLiteral("Bookman Old Style"), 10));
    label.SetColor(Qt::white);
    label.SetFontColor(Qt::red);
    const QRgb white = qRgb(255, 255, 255);
    // Draws one caption on the same label and measures its ink. The label is never shown; grab()
    // renders a hidden widget as well.
    auto inkFor = [&](const QString& caption) {
        label.SetCaption(caption);
        return inkOf(grabOf(&label), white);
    };

    const Ink w = inkFor(QStringLiteral("W"));
    const Ink underlinedW = inkFor(QStringLiteral("&W"));
    ASSERT_GT(w.count, 0);
    EXPECT_GT(underlinedW.count, w.count) << "an underline is drawn";
    // The letter W has no descender, so ink lower than its own bottom must come from the
    // underline.
    EXPECT_GT(underlinedW.box.bottom(), w.box.bottom()) << "below the letter";
    EXPECT_EQ(inkFor(QStringLiteral("&")).count, 0) << "a lone ampersand draws nothing";
    EXPECT_GT(inkFor(QStringLiteral("&&")).count, 0) << "a doubled one draws one";

    const Ink tabbed = inkFor(QStringLiteral("\tW"));
    // A tab stop is eight average character widths. After a tab, W starts there plus its own left
    // margin: with a stop at 60 and a margin of 1, the ink must begin between 59 and 62, one pixel
    // being allowed each way for rounding.
    const int tabStop = qRound(8 * QFontMetricsF(label.font()).averageCharWidth());
    EXPECT_GE(tabbed.box.left(), tabStop - 1) << "tabs are expanded";
    EXPECT_LE(tabbed.box.left(), tabStop + w.box.left() + 1);

    const Ink longText = inkFor(QString(200, QLatin1Char('W')));
    // The label is 300 wide, so its last column is 299. Two hundred letters are far wider than
    // that, and ink reaching the last column shows that the text was cut rather than shortened or
    // wrapped.
    EXPECT_EQ(longText.box.right(), 299) << "the text runs to the edge and is cut there";
    EXPECT_LT(longText.box.bottom(), 17) << "no second line";
}

TEST(LabelText, AutoSizeTakesTheTextsSizeAndTransparentPaintsNoBackground) {
    InstallFontSubstitutions();
    QWidget parent;
    parent.resize(200, 50);
    parent.setAutoFillBackground(true);
    QPalette green = parent.palette();
    green.setColor(QPalette::Window, Qt::green);
    parent.setPalette(green);
    TLabel label(&parent, QString());
    label.setFont(MakeFontPx(QStringLiteral("MS Sans Serif"), 16, FontStyle::Bold));
    label.SetAutoSize(TLabel::AutoSize::On);
    label.SetCaption(QStringLiteral("&Authors:"));
    const QFontMetrics metrics(label.font());
    // Measured without the ampersand, which marks the underlined letter and takes no room itself.
    EXPECT_NEAR(label.width(), metrics.horizontalAdvance(QStringLiteral("Authors:")), 1);
    EXPECT_EQ(label.height(), metrics.height());

    label.SetBackground(TLabel::Background::Transparent);
    const QImage image = grabOf(&parent);
    // The label sits at the parent's 0,0, so its coordinates serve for the parent's picture too.
    // The top right corner is sampled as a spot the letters leave free: green means that the
    // parent shows through.
    EXPECT_EQ(QColor(image.pixel(label.width() - 1, 0)), QColor(Qt::green));
    label.SetBackground(TLabel::Background::Opaque);
    label.SetColor(Qt::white);
    EXPECT_NE(QColor(grabOf(&parent).pixel(label.width() - 1, 0)), QColor(Qt::green));
}

// The grabbed point is relative to the strip, which starts at 1,1 in the window. With the window
// at 100,100 the press is at 111,106; after the step of 3,2 the pointer is at 114,108 and the
// window must be at 103,102.
TEST_F(ViewerWindow, LeftDragKeepsTheGrabbedPointUnderThePointer) {
    Mouse mouse(Form1);
    const QPoint grabbed(10, 5); // on the strip
    QPoint p = topLeft() + QPoint(1, 1) + grabbed;
    mouse.Press(Qt::LeftButton, p);
    EXPECT_TRUE(Unit1::Dragging);
    // Small steps, one far outside the window, and off the screen's top left.
    for (QPoint step : {QPoint(3, 2), QPoint(-40, 25), QPoint(700, 500), QPoint(-1500, -1200)}) {
        p += step;
        // Mouse works out the window-relative position anew for each event, so every step is
        // reported against the place the previous step moved the window to.
        mouse.Move(p);
        EXPECT_EQ(topLeft(), p - QPoint(1, 1) - grabbed)
            << "after a step of " << step.x() << "," << step.y();
    }
    EXPECT_LT(Form1->Left(), 0);
    mouse.Release(Qt::LeftButton);
    EXPECT_FALSE(Unit1::Dragging);
    const QPoint rest = topLeft();
    mouse.Move(p + QPoint(20, 20));
    EXPECT_EQ(topLeft(), rest) << "moves after the release move nothing";
}

namespace {
// Records the window positions the window is moved to.
class MoveRecorder : public QObject {
public:
    std::vector<QPoint> positions;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Move)
            positions.push_back(static_cast<QMoveEvent*>(e)->pos());
        // Returning false passes the event on, so recording does not alter how the window handles
        // its moves.
        return false;
    }
};
} // namespace

TEST_F(ViewerWindow, DragMovesVerticallyFirstThenHorizontally) {
    Mouse mouse(Form1);
    const QPoint start = topLeft();
    const QPoint p = start + QPoint(20, 8);
    mouse.Press(Qt::LeftButton, p);
    MoveRecorder recorder;
    // Installed after the press, so the recorded positions come from the drag alone.
    Form1->installEventFilter(&recorder);
    mouse.Move(p + QPoint(30, 12));
    Form1->removeEventFilter(&recorder);
    // Stops the test here if there were fewer than two moves, since the next lines index both.
    ASSERT_GE(recorder.positions.size(), 2u);
    // One pointer move gives two window moves: the first changes the vertical position by 12 with
    // the horizontal one untouched, the second adds the 30 across.
    EXPECT_EQ(recorder.positions[0], start + QPoint(0, 12));
    EXPECT_EQ(recorder.positions[1], start + QPoint(30, 12));
    mouse.Release(Qt::LeftButton);
}

TEST_F(ViewerWindow, RightAndMiddlePressesStartNoDrag) {
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // A new mouse for each button starts with no button held, so nothing carries over from the
        // previous round.
        Mouse mouse(Form1);
        const QPoint start = topLeft();
        const QPoint p = start + QPoint(30, 10);
        mouse.Press(button, p);
        EXPECT_FALSE(Unit1::Dragging);
        mouse.Move(p + QPoint(15, 15));
        mouse.Move(p + QPoint(900, 15)); // off the window: not the strip's without capture
        EXPECT_EQ(topLeft(), start) << "button " << int(button);
        mouse.Release(button);
    }
}

TEST_F(ViewerWindow, MovesWithNoButtonMoveNothingWhileDraggingIsSet) {
    // The drag state is set by hand because a real press would also put a button in the held set,
    // and this test needs the one without the other.
    Unit1::Dragging = true;
    Unit1::DragOriginX = 10;
    Unit1::DragOriginY = 5;
    Mouse mouse(Form1);
    const QPoint start = topLeft();
    mouse.Move(start + QPoint(40, 10));
    mouse.Move(start + QPoint(60, 15));
    // Had the first move been taken as a drag, the window would have shifted by 29,4: the point
    // 40,10 is 39,9 on the strip, less the origin 10,5.
    EXPECT_EQ(topLeft(), start);
    EXPECT_TRUE(Unit1::Dragging);
}

TEST_F(ViewerWindow, ReleaseOfAnotherButtonEndsTheDrag) {
    Mouse mouse(Form1);
    const QPoint start = topLeft();
    const QPoint p = start + QPoint(30, 10);
    mouse.Press(Qt::LeftButton, p);
    mouse.Press(Qt::RightButton);
    mouse.Release(Qt::RightButton);
    // The drag began with the left button, yet the release of the right one ends it: the end does
    // not depend on which button started the drag.
    EXPECT_FALSE(Unit1::Dragging);
    mouse.Move(p + QPoint(25, 25)); // the left button is still held
    EXPECT_EQ(topLeft(), start);
    mouse.Release(Qt::LeftButton);
}

TEST_F(ViewerWindow, SecondPressKeepsTheDragOrigin) {
    Mouse mouse(Form1);
    const QPoint start = topLeft();
    mouse.Press(Qt::LeftButton, start + QPoint(1, 1) + QPoint(10, 5));
    // A press elsewhere on the strip, with no move reported before it.
    QPoint p = start + QPoint(1, 1) + QPoint(200, 12);
    mouse.Press(Qt::RightButton, p);
    // The origin stays at the first press in the strip's coordinates; taking the second press
    // would have made it 200,12.
    EXPECT_EQ(Unit1::DragOriginX, 10);
    EXPECT_EQ(Unit1::DragOriginY, 5);
    // A left press while the drag is set (its release was never seen) keeps it too.
    mouse.Release(Qt::LeftButton);
    Unit1::Dragging = true;
    mouse.Press(Qt::LeftButton, p);
    EXPECT_EQ(Unit1::DragOriginX, 10);
    p += QPoint(4, 4);
    mouse.Move(p);
    // With the old origin kept, the window jumps so that strip point 10,5 comes under the pointer.
    // The pointer is at strip point 204,16 before the jump, so the window moves by 194,11.
    EXPECT_EQ(topLeft(), p - QPoint(1, 1) - QPoint(10, 5));
    mouse.Release(Qt::LeftButton);
}

TEST_F(ViewerWindow, PressesOffTheStripStartNoDrag) {
    struct Place {
        QPoint at;
        const char* what;
    };
    // Positions are relative to the window: the button inside the strip, the one-pixel frame, the
    // text area, and the line in row 22 just under the strip.
    for (const Place& place : {Place{{600, 10}, "close button"}, Place{{0, 0}, "frame"},
                               Place{{300, 200}, "text area"}, Place{{300, 22}, "line"}}) {
        Mouse mouse(Form1);
        const QPoint start = topLeft();
        mouse.Press(Qt::LeftButton, start + place.at);
        EXPECT_FALSE(Unit1::Dragging) << place.what;
        // The move also takes the pointer off the close button, to 620,30, so the release that
        // follows falls outside it.
        mouse.Move(start + place.at + QPoint(20, 20));
        EXPECT_EQ(topLeft(), start) << place.what;
        mouse.Release(Qt::LeftButton);
    }
}

TEST_F(ViewerWindow, SelectionIsHiddenWhileTheTextAreaHasNoFocus) {
    // A widget gets the keyboard focus only in an active window, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->RichEdit1->LoadFromFile(writeFile(QStringLiteral("a.txt"), "Selected text here"));
    Form1->RichEdit1->selectAll();
    const QColor highlight =
        Form1->RichEdit1->palette().color(QPalette::Active, QPalette::Highlight);
    // Counts pixels of exactly the highlight colour in the top left 200 by 30 of the text area,
    // where the single line of text lies. Blended glyph edges do not match and are left out.
    auto highlighted = [&] {
        const QImage image = grabOf(Form1->RichEdit1->viewport());
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                n += QColor(image.pixel(x, y)) == highlight;
        return n;
    };
    Form1->RichEdit1->setFocus();
    ASSERT_TRUE(Form1->RichEdit1->hasFocus());
    EXPECT_GT(highlighted(), 50);
    Form1->RichEdit1->clearFocus();
    // Lets any repaint queued by the focus change run before the picture is taken again.
    QCoreApplication::processEvents();
    EXPECT_EQ(highlighted(), 0);
    // Rules out the other way to have no highlight, which is drawing nothing at all; the text's
    // own ink against the plain background must remain.
    EXPECT_GT(inkOf(grabOf(Form1->RichEdit1->viewport()),
                    QApplication::palette().color(QPalette::ToolTipBase).rgb())
                  .count,
              20)
        << "the text itself is still drawn";
    EXPECT_TRUE(Form1->RichEdit1->textCursor().hasSelection()) << "and the selection kept";
}

TEST_F(ViewerWindow, LoadReplacesTheWholeDocumentAndAFailureKeepsIt) {
    TRichEdit* edit = Form1->RichEdit1;
    // Mixes the three line endings, CR LF, LF and CR, each of which must become a single line
    // break.
    edit->LoadFromFile(writeFile(QStringLiteral("one.txt"), "one\r\ntwo\nthree\rfour"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
    // A QPointer turns null when its object is deleted, so it can tell later whether the load
    // swapped the document or just changed its contents.
    QPointer<QTextDocument> first = edit->document();
    edit->LoadFromFile(writeFile(QStringLiteral("two.txt"), ""));
    EXPECT_TRUE(edit->toPlainText().isEmpty());
    EXPECT_TRUE(first.isNull()) << "the previous document is freed";
    // Undo is a setting of the document, not of the editor, so it has to be turned off again on
    // each document a load brings in.
    EXPECT_FALSE(edit->document()->isUndoRedoEnabled());

    edit->LoadFromFile(writeFile(QStringLiteral("three.txt"), "kept"));
    const QString missing = dir_.filePath(QStringLiteral("missing.txt"));
    try {
        edit->LoadFromFile(missing);
        // Reached only when the load did not throw; the failure is recorded here because the
        // handler below would then be skipped.
        ADD_FAILURE() << "no failure";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file ") + missing);
    }
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("kept"));
}

TEST_F(ViewerWindow, TextAreaFetchesNothingFromOutsideTheDocument) {
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir_.filePath(QStringLiteral("outside.png"));
    // The picture really exists beside the text file, so a lookup that did read from disk would
    // have something to find, by full path or by bare name.
    ASSERT_TRUE(red.save(png));
    Form1->RichEdit1->LoadFromFile(writeFile(QStringLiteral("d.txt"), "text"));
    QTextDocument* doc = Form1->RichEdit1->document();
    for (const QUrl& url : {QUrl::fromLocalFile(png), QUrl(QStringLiteral("outside.png"))}) {
        const QVariant v = doc->resource(QTextDocument::ImageResource, url);
        // An empty result may come as an invalid variant or as a null picture, so both are
        // accepted and just a picture with content fails.
        EXPECT_FALSE(v.canConvert<QImage>() && !v.value<QImage>().isNull())
            << url.toString().toStdString();
        EXPECT_FALSE(v.canConvert<QPixmap>() && !v.value<QPixmap>().isNull());
    }
    // The counterpart of the lookups above: once the picture is stored in the document, the same
    // kind of request must return it.
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("inside")), red);
    EXPECT_EQ(
        doc->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("inside"))).value<QImage>(),
        red)
        << "a picture the document holds is shown";
}

TEST_F(ViewerWindow, LinesWrapAtTheWidthAndScrollBarsShowOnlyWhenNeeded) {
    TRichEdit* edit = Form1->RichEdit1;
    QByteArray longLine;
    // Sixty words of five characters make one paragraph of 300, too wide for the text area but
    // only a few lines high when wrapped, so neither scroll bar is needed.
    for (int i = 0; i < 60; ++i)
        longLine += "word ";
    edit->LoadFromFile(writeFile(QStringLiteral("wrap.txt"), longLine));
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(edit->verticalScrollBar()->isVisible());
    EXPECT_GT(edit->document()->size().height(), 2 * QFontMetrics(edit->font()).height())
        << "the line wraps";

    // At a font size of 11 pixels, a hundred lines need some 1100 pixels or more against the 341
    // available, so the vertical bar must appear; the lines are empty, so the horizontal one has
    // no cause to.
    edit->LoadFromFile(writeFile(QStringLiteral("tall.txt"), QByteArray(100, '\n')));
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->verticalScrollBar()->isVisible());
    EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());
}

TEST_F(ViewerWindow, RtfIsShownFormattedWithThePicturesItHolds) {
    TRichEdit* edit = Form1->RichEdit1;
    edit->LoadFromFile(writeFile(QStringLiteral("f.rtf"), "{\\rtf1\\ansi {\\b Bold} plain\\par}"));
    const QTextBlock block = edit->document()->firstBlock();
    ASSERT_TRUE(block.isValid());
    EXPECT_EQ(block.text(), QStringLiteral("Bold plain"));
    // The RTF group closes after "Bold", so the first fragment carries the bold format and "
    // plain" falls outside it.
    EXPECT_TRUE(block.begin().fragment().charFormat().font().bold());

    // A red PNG held in the document: drawn, though nothing is fetched from outside.
    edit->LoadFromFile(QStringLiteral(LABDESK_TEST_DATA "/rtf/pictures.rtf"));
    QCoreApplication::processEvents();
    const QImage image = grabOf(edit->viewport());
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += isRed(image.pixel(x, y));
    EXPECT_GT(red, 100);
}

namespace {
// What a label reported, as one line per event.
struct LabelEvents {
    // The signal handlers append here through the captured this pointer, so the object must stay
    // at its address while the label can still report.
    std::vector<std::string> lines;
    explicit LabelEvents(TLabel* label) {
        auto name = [](TMouseButton b) {
            return b == TMouseButton::mbLeft    ? "left"
                   : b == TMouseButton::mbRight ? "right"
                                                : "middle";
        };
        // The letters come out in the order of this list, so a double left press reads "LD". With
        // no flag set the result is empty, which leaves two spaces in a line such as "move  10,5".
        auto flags = [](TShiftState s) {
            std::string out;
            for (auto [flag, text] : {std::pair{ssLeft, "L"},
                                      {ssRight, "R"},
                                      {ssMiddle, "M"},
                                      {ssDouble, "D"},
                                      {ssShift, "S"}})
                if (s.testFlag(flag))
                    out += text;
            return out;
        };
        QObject::connect(label, &TLabel::MouseDown,
                         [=](TMouseButton b, TShiftState s, int x, int y) {
                             lines.push_back(std::string("down ") + name(b) + " " + flags(s) + " " +
                                             std::to_string(x) + "," + std::to_string(y));
                         });
        QObject::connect(label, &TLabel::MouseMove, [=](TShiftState s, int x, int y) {
            lines.push_back("move " + flags(s) + " " + std::to_string(x) + "," + std::to_string(y));
        });
        QObject::connect(label, &TLabel::MouseUp, [=](TMouseButton b, TShiftState s, int x, int y) {
            lines.push_back(std::string("up ") + name(b) + " " + flags(s) + " " +
                            std::to_string(x) + "," + std::to_string(y));
        });
    }
};
} // namespace

TEST(LabelMouse, ReportsPositionsButtonsAndHeldStateAndOnlyALeftPressCaptures) {
    QWidget window;
    window.resize(300, 100);
    TLabel* label = new TLabel(&window, QStringLiteral("strip"));
    label->setGeometry(1, 1, 200, 21);
    window.show();
    window.move(50, 50);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Connected after the window is up and its events are handled, so nothing from the setup ends
    // up in the list.
    LabelEvents events(label);
    Mouse mouse(&window);
    const QPoint origin = window.geometry().topLeft() + QPoint(1, 1); // the label's corner

    mouse.Press(Qt::LeftButton, origin + QPoint(10, 5));
    mouse.Move(origin + QPoint(700, 400)); // far outside the window: captured
    mouse.Release(Qt::LeftButton);
    mouse.Press(Qt::RightButton, origin + QPoint(20, 6));
    mouse.Move(origin + QPoint(30, 7));
    mouse.Move(origin + QPoint(500, 300)); // outside without capture: not the label's
    mouse.Release(Qt::RightButton);
    mouse.Move(origin + QPoint(40, 8)); // no button held
    const std::vector<std::string> expected = {
        // Qt reports a move to where a press happens first, as Windows does.
        "move  10,5", "down left L 10,5",  "move L 700,400", "up left  700,400",
        "move  20,6", "down right R 20,6", "move R 30,7",    "move  40,8",
    };
    // The order is compared as well as the content. The release of the right button has no line:
    // without capture, a release at 500,300 lies outside the label and does not reach it.
    EXPECT_EQ(events.lines, expected);

    events.lines.clear();
    // Twenty milliseconds between events puts successive presses well within the double-click
    // time.
    mouse.SetTimeStep(20);
    // The pointer is already at this point from the last move, so no move is reported ahead of the
    // press.
    mouse.Press(Qt::LeftButton, origin + QPoint(40, 8));
    mouse.Release(Qt::LeftButton);
    mouse.Press(Qt::LeftButton);
    mouse.Release(Qt::LeftButton);
    mouse.Press(Qt::LeftButton);
    mouse.Release(Qt::LeftButton);
    const std::vector<std::string> clicks = {"down left L 40,8",  "up left  40,8",
                                             "down left LD 40,8", "up left  40,8",
                                             "down left L 40,8",  "up left  40,8"};
    // The third press follows just as quickly but reads "L" again, not "LD": a double click uses
    // up its two presses and the next one starts afresh.
    EXPECT_EQ(events.lines, clicks) << "the second press of a double click, once";
}
