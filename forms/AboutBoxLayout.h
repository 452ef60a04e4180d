#pragma once

// The About box as designed, at 96 pixels per inch: client coordinates of each control,
// its texts, fonts and colours. Panel1 is one pixel wider than the client area, so its
// rightmost column is cut off.
#include "toolkit/Design.h"

namespace AboutBoxLayout {
// The window's font is the OK button's too.
inline constexpr FormDesign AboutBox{
    .name = "AboutBox",
    .caption = u"About",
    .border = TBorderStyle::Dialog,
    .clientSize = {337, 430},
};

// Lowered outer and raised inner bevel, no caption, the dialog's colour.
inline constexpr PanelDesign Panel1{
    .name = "Panel1",
    .geometry = {0, 0, 338, 403},
    .bevelOuter = TPanel::Bevel::Lowered,
    .bevelInner = TPanel::Bevel::Raised,
};

// On Panel1; the picture gives its own size once it is set.
inline constexpr JPEGImageDesign JPEGImage1{
    .name = "JPEGImage1",
    .geometry = {3, 2, 333, 399},
    .settings = {.NumOfColors = TJPEGColors::_256,
                 .DCTMethod = TJPEGDCTMethod::Integ,
                 .Dither = TJPEGDither::FS,
                 .FastProcessing = false,
                 .GrayScale = false,
                 .NoSmooth = false,
                 .OnePass = false},
    .progressStep = 10,
    .autoSize = TJPEGImage::AutoSize::On,
    .stretch = TJPEGImage::Stretch::On,
};
inline constexpr const char16_t* PictureFile = u"Resource.dat";

// The credits, on Panel1 over the picture: transparent, sized to their text, left-aligned
// at these corners. Placeholders for a course to replace with its own authors and group.
inline constexpr FontDesign CreditsFont{.family = kDefaultFontFamily,
                                        .size = 16,
                                        .unit = FontDesign::Unit::DesignPixels,
                                        .style = FontStyle::Bold | FontStyle::Italic};
inline constexpr ColorDesign CreditsColor = FixedColor(0x000080); // Label2 to Label4
inline constexpr LabelDesign Label1{
    .name = "Label1",
    .geometry = {201, 69, 0, 0},
    .caption = u"Авторы:",
    .font = CreditsFont,
    .fontColor = FixedColor(0xFF0000),
    .background = TLabel::Background::Transparent,
    .autoSize = TLabel::AutoSize::On,
};
inline constexpr LabelDesign Label2{
    .name = "Label2",
    .geometry = {184, 88, 0, 0},
    .caption = u"Первый автор",
    .font = CreditsFont,
    .fontColor = CreditsColor,
    .background = TLabel::Background::Transparent,
    .autoSize = TLabel::AutoSize::On,
};
inline constexpr LabelDesign Label3{
    .name = "Label3",
    .geometry = {184, 104, 0, 0},
    .caption = u"Второй автор",
    .font = CreditsFont,
    .fontColor = CreditsColor,
    .background = TLabel::Background::Transparent,
    .autoSize = TLabel::AutoSize::On,
};
inline constexpr LabelDesign Label4{
    .name = "Label4",
    .geometry = {217, 121, 0, 0},
    .caption = u"Номер группы",
    .font = CreditsFont,
    .fontColor = CreditsColor,
    .background = TLabel::Background::Transparent,
    .autoSize = TLabel::AutoSize::On,
};

// On Panel1, over the picture's top right: no border, read-only, word wrap, no scroll bars.
inline constexpr MemoDesign Memo1{
    .name = "Memo1",
    .geometry = {165, 4, 165, 64},
    .font = {.family = kDefaultFontFamily,
             .size = 13,
             .unit = FontDesign::Unit::DesignPixels,
             .style = FontStyle::Bold | FontStyle::Italic},
    .color = FixedColor(0xFFFFFF),
    .fontColor = FixedColor(0x008080),
    .border = TMemo::Border::None,
    .readOnly = TMemo::ReadOnly::Yes,
    .wordWrap = TMemo::WordWrap::On,
    .scrollBars = TMemo::ScrollBars::None,
    .lines = u"  Курс лабораторных \nработ по дисциплине\n\"Тарвенол\"",
};

// On the dialog: the default button, closing with the OK result.
inline constexpr ButtonDesign OKButton{
    .name = "OKButton",
    .geometry = {127, 404, 75, 25},
    .caption = u"OK",
    .isDefault = TButton::Default::Yes,
    .modalResult = mrOk,
};
} // namespace AboutBoxLayout
