#pragma once

// The document viewer as designed, at 96 pixels per inch: client coordinates of each
// control, its texts, fonts and colours.
#include <QColor>
#include <QRect>
#include <QSize>

namespace Form1Layout {
inline constexpr QSize ClientSize{643, 365};
inline constexpr const char16_t* Caption = u"Form1";
inline constexpr const char16_t* FontFamily = u"MS Sans Serif";
inline constexpr int FontPoints = 8;

// Panel1 fills the window.
inline constexpr QRgb Panel1Color = 0x000000;

inline constexpr QRect Label1{1, 1, 641, 21};
inline constexpr const char16_t* Label1Caption = u"Label1";
inline constexpr const char16_t* Label1FontFamily = u"Bookman Old Style";
inline constexpr int Label1FontPoints = 10;
inline constexpr QRgb Label1FontColor = 0xFF0000;
inline constexpr QRgb Label1Color = 0xFFFFFF;

inline constexpr QRect RichEdit1{1, 23, 641, 341};
inline constexpr const char16_t* RichEdit1Text = u"RichEdit1";

// Created after Label1, so it lies above the strip's right end.
inline constexpr QRect SpeedButton1{581, 2, 60, 18};
inline constexpr const char16_t* SpeedButton1Caption = u"Закрыть";
inline constexpr const char16_t* SpeedButton1FontFamily = u"MS Sans Serif";
inline constexpr int SpeedButton1FontPoints = 8;

// Hidden until asked for; over the strip's right part, just left of the close button.
inline constexpr QRect FindField1{337, 2, 240, 18};
} // namespace Form1Layout
