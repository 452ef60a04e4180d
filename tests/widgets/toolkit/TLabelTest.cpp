// The text label: the ampersand rule, drawing, sizing to its text, and its mouse events.

#include "Ink.h"
#include "Mouse.h"

#include "toolkit/Font.h"
#include "toolkit/TLabel.h"

#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace WidgetTest;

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
    auto inkFor = [&](const QString& caption) {
        label.SetCaption(caption);
        return InkOf(GrabOf(&label), white);
    };

    const Ink w = inkFor(QStringLiteral("W"));
    const Ink underlinedW = inkFor(QStringLiteral("&W"));
    ASSERT_GT(w.count, 0);
    EXPECT_GT(underlinedW.count, w.count) << "an underline is drawn";
    EXPECT_GT(underlinedW.box.bottom(), w.box.bottom()) << "below the letter";
    EXPECT_EQ(inkFor(QStringLiteral("&")).count, 0) << "a lone ampersand draws nothing";
    EXPECT_GT(inkFor(QStringLiteral("&&")).count, 0) << "a doubled one draws one";

    const Ink tabbed = inkFor(QStringLiteral("\tW"));
    const int tabStop = qRound(8 * QFontMetricsF(label.font()).averageCharWidth());
    EXPECT_GE(tabbed.box.left(), tabStop - 1) << "tabs are expanded";
    EXPECT_LE(tabbed.box.left(), tabStop + w.box.left() + 1);

    const Ink longText = inkFor(QString(200, QLatin1Char('W')));
    EXPECT_EQ(longText.box.right(), 299) << "the text runs to the edge and is cut there";
    EXPECT_LT(longText.box.bottom(), 17) << "no second line";

    // Where something covers the label's end, the text stops before it at a whole letter
    // and ends in an ellipsis; text that fits is drawn as it is.
    label.SetTextEnd(150);
    const Ink cut = inkFor(QString(200, QLatin1Char('W')));
    EXPECT_LT(cut.box.right(), 150);
    EXPECT_GT(cut.box.right(), 120);
    const Ink ellipsis = InkOf(GrabOf(&label).copy(cut.box.right() - 3, 0, 4, 21), white);
    EXPECT_LT(ellipsis.box.height(), 4) << "the cut text does not end in a low, flat ellipsis";
    EXPECT_GT(ellipsis.box.top(), 8);
    EXPECT_EQ(inkFor(QStringLiteral("W")).count, w.count) << "short text is drawn whole";
    label.SetTextEnd(-1);
    EXPECT_EQ(inkFor(QString(200, QLatin1Char('W'))).box.right(), 299);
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
    EXPECT_NEAR(label.width(), metrics.horizontalAdvance(QStringLiteral("Authors:")), 1);
    EXPECT_EQ(label.height(), metrics.height());

    label.SetBackground(TLabel::Background::Transparent);
    const QImage image = GrabOf(&parent);
    EXPECT_EQ(QColor(image.pixel(label.width() - 1, 0)), QColor(Qt::green));
    label.SetBackground(TLabel::Background::Opaque);
    label.SetColor(Qt::white);
    EXPECT_NE(QColor(GrabOf(&parent).pixel(label.width() - 1, 0)), QColor(Qt::green));
}

namespace {
// What a label reported, as one line per event.
struct LabelEvents {
    std::vector<std::string> lines;
    explicit LabelEvents(TLabel* label) {
        auto name = [](TMouseButton b) {
            return b == TMouseButton::mbLeft    ? "left"
                   : b == TMouseButton::mbRight ? "right"
                                                : "middle";
        };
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
                         [this, name, flags](TMouseButton b, TShiftState s, int x, int y) {
                             lines.push_back(std::string("down ") + name(b) + " " + flags(s) + " " +
                                             std::to_string(x) + "," + std::to_string(y));
                         });
        QObject::connect(label, &TLabel::MouseMove, [this, flags](TShiftState s, int x, int y) {
            lines.push_back("move " + flags(s) + " " + std::to_string(x) + "," + std::to_string(y));
        });
        QObject::connect(label, &TLabel::MouseUp,
                         [this, name, flags](TMouseButton b, TShiftState s, int x, int y) {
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
    EXPECT_EQ(events.lines, expected);

    events.lines.clear();
    mouse.SetTimeStep(20);
    mouse.Press(Qt::LeftButton, origin + QPoint(40, 8));
    mouse.Release(Qt::LeftButton);
    mouse.Press(Qt::LeftButton);
    mouse.Release(Qt::LeftButton);
    mouse.Press(Qt::LeftButton);
    mouse.Release(Qt::LeftButton);
    const std::vector<std::string> clicks = {"down left L 40,8",  "up left  40,8",
                                             "down left LD 40,8", "up left  40,8",
                                             "down left L 40,8",  "up left  40,8"};
    EXPECT_EQ(events.lines, clicks) << "the second press of a double click, once";
}
