#pragma once

// The document viewer as designed, at 96 pixels per inch: client coordinates of each
// control, its texts, fonts and colours.
#include "toolkit/Design.h"

namespace Form1Layout {
inline constexpr FormDesign Form1{
    .name = "Form1",
    .caption = u"Form1",
    .border = TBorderStyle::None,
    .clientSize = {643, 365},
};

// Fills the window.
inline constexpr PanelDesign Panel1{
    .name = "Panel1",
    .color = FixedColor(0x000000),
    .bevelOuter = TPanel::Bevel::None,
    .bevelInner = TPanel::Bevel::None,
};

// The title strip, by which the window is dragged.
inline constexpr LabelDesign Label1{
    .name = "Label1",
    .geometry = {1, 1, 641, 21},
    .caption = u"Label1",
    .font = {.family = u"Bookman Old Style", .size = 10},
    .color = FixedColor(0xFFFFFF),
    .fontColor = FixedColor(0xFF0000),
};

// The system's tooltip background.
inline constexpr RichEditDesign RichEdit1{
    .name = "RichEdit1",
    .geometry = {1, 23, 641, 341},
    .color = SystemColor(QPalette::ToolTipBase),
    .text = u"RichEdit1",
};

// Created after Label1, so it lies above the strip's right end.
inline constexpr SpeedButtonDesign SpeedButton1{
    .name = "SpeedButton1",
    .geometry = {581, 2, 60, 18},
    .caption = u"Закрыть",
    .font = {.family = kDefaultFontFamily, .size = 8, .style = FontStyle::Underline},
};

// Hidden until asked for; over the strip's right part, just left of the close button.
inline constexpr FindFieldDesign FindField1{.name = "FindField1", .geometry = {337, 2, 240, 18}};
} // namespace Form1Layout
