// Controls made from their designs: every member of a design reaches the control, and
// what a design leaves out stays the control's own.

#include "toolkit/Design.h"
#include "toolkit/TBitBtn.h"
#include "toolkit/TGroupBox.h"
#include "toolkit/TRichEdit.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

constexpr LabelDesign kCredit{
    .name = "Credit",
    .geometry = {20, 30, 0, 0},
    .caption = u"&Авторы",
    .font = {.family = u"MS Sans Serif",
             .size = 16,
             .unit = FontDesign::Unit::DesignPixels,
             .style = FontStyle::Bold | FontStyle::Italic},
    .fontColor = FixedColor(0xFF0000),
    .background = TLabel::Background::Transparent,
    .autoSize = TLabel::AutoSize::On,
};

TEST(Design, ALabelTakesItsNamePlaceFontColoursAndTextSize) {
    QWidget parent;
    TLabel* label = Create(&parent, kCredit);
    EXPECT_EQ(label->parentWidget(), &parent);
    EXPECT_EQ(label->objectName(), "Credit");
    EXPECT_EQ(label->Caption(), QString::fromUtf16(u"&Авторы"));
    EXPECT_EQ(label->pos(), QPoint(20, 30));
    EXPECT_EQ(label->font().family(), "MS Sans Serif");
    EXPECT_EQ(label->font().pixelSize(), qRound(16 * ScreenDpi() / 96.0));
    EXPECT_TRUE(label->font().bold() && label->font().italic());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xFF0000));
    EXPECT_EQ(label->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(0xFF0000));
    const QFontMetrics metrics(label->font());
    EXPECT_NEAR(label->width(), metrics.horizontalAdvance(QString::fromUtf16(u"Авторы")), 1);
}

TEST(Design, LeftOutMembersKeepTheControlsOwnAndAPanelWithoutPlaceFillsItsParent) {
    QWidget parent;
    parent.resize(300, 200);
    parent.setFont(MakeFont(QStringLiteral("DejaVu Sans"), 11));
    TBitBtn* button = Create(&parent, BitBtnDesign{.name = "B", .geometry = {1, 2, 30, 20}});
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->font(), parent.font()) << "no font of its own";
    TPanel* panel = Create(&parent, PanelDesign{.name = "P"});
    parent.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->geometry(), parent.rect());
    EXPECT_EQ(panel->BevelOuter(), TPanel::Bevel::Raised);
    EXPECT_EQ(panel->BevelInner(), TPanel::Bevel::None);
}

TEST(Design, MemoLinesButtonResultAndSystemColours) {
    QWidget parent;
    TMemo* memo = Create(&parent, MemoDesign{.name = "M", .lines = u"one\ntwo\n\"three\""});
    EXPECT_EQ(memo->Lines(), QStringList({"one", "two", "\"three\""}));
    TButton* ok = Create(&parent, ButtonDesign{.name = "OK",
                                               .caption = u"OK",
                                               .isDefault = TButton::Default::Yes,
                                               .modalResult = mrOk});
    EXPECT_TRUE(ok->IsDefault());
    EXPECT_EQ(ok->ModalResult(), mrOk);
    TRichEdit* edit =
        Create(&parent, RichEditDesign{.name = "R", .color = SystemColor(QPalette::ToolTipBase)});
    EXPECT_EQ(edit->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::ToolTipBase));
    TGroupBox* box = Create(
        &parent,
        GroupBoxDesign{.name = "G", .caption = u" Labs ", .fontColor = FixedColor(0x000080)});
    EXPECT_EQ(box->Caption(), " Labs ");
    EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(0, 0, 128));
}

TEST(Design, AFormTakesItsBorderSizeNameCaptionAndFont) {
    const TForm form(FormDesign{.name = "Box",
                                .caption = u"About",
                                .border = TBorderStyle::Dialog,
                                .clientSize = {337, 430}});
    EXPECT_EQ(form.objectName(), "Box");
    EXPECT_EQ(form.windowTitle(), "About");
    EXPECT_EQ(form.ClientSize(), QSize(337, 430));
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_EQ(FontPoints(form.font()), 8);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::Dialog));
}

} // namespace
