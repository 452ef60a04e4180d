#pragma once

// The About box as designed, at 96 pixels per inch: client coordinates of each control,
// its texts, fonts and colours. Panel1 is one pixel wider than the client area, so its
// rightmost column is cut off.
#include <QColor>
#include <QRect>
#include <QSize>

namespace AboutBoxLayout {
inline constexpr QSize ClientSize{337, 430};
inline constexpr const char16_t* Caption = u"About";
// The window's font, and so the OK button's.
inline constexpr const char16_t* FontFamily = u"MS Sans Serif";
inline constexpr int FontPoints = 8;

// Lowered outer and raised inner bevel, no caption, the dialog's colour.
inline constexpr QRect Panel1{0, 0, 338, 403};

// On Panel1. AutoSize and Stretch; the picture gives its own size once it is set.
inline constexpr QRect JPEGImage1{3, 2, 333, 399};
inline constexpr int JPEGImage1ProgressStep = 10;
inline constexpr const char16_t* PictureFile = u"Resource.dat";

// The credits, on Panel1 over the picture: transparent, sized to their text, left-aligned
// at these corners. Placeholders for a course to replace with its own authors and group.
inline constexpr const char16_t* LabelFontFamily = u"MS Sans Serif";
inline constexpr int LabelFontPixels = 16; // bold italic
inline constexpr QPoint Label1{201, 69};
inline constexpr const char16_t* Label1Caption = u"Авторы:";
inline constexpr QRgb Label1FontColor = 0xFF0000;
inline constexpr QPoint Label2{184, 88};
inline constexpr const char16_t* Label2Caption = u"Первый автор";
inline constexpr QPoint Label3{184, 104};
inline constexpr const char16_t* Label3Caption = u"Второй автор";
inline constexpr QPoint Label4{217, 121};
inline constexpr const char16_t* Label4Caption = u"Номер группы";
inline constexpr QRgb CreditsFontColor = 0x000080; // Label2 to Label4

// On Panel1, over the picture's top right: no border, read-only, word wrap, no scroll bars.
inline constexpr QRect Memo1{165, 4, 165, 64};
inline constexpr const char16_t* Memo1Lines[] = {u"  Курс лабораторных ", u"работ по дисциплине",
                                                 u"\"Тарвенол\""};
inline constexpr QRgb Memo1Color = 0xFFFFFF;
inline constexpr QRgb Memo1FontColor = 0x008080;
inline constexpr const char16_t* Memo1FontFamily = u"MS Sans Serif";
inline constexpr int Memo1FontPixels = 13; // bold italic

// On the dialog: the default button, closing with the OK result.
inline constexpr QRect OKButton{127, 404, 75, 25};
inline constexpr const char16_t* OKButtonCaption = u"OK";
inline constexpr int OKButtonModalResult = 1;
} // namespace AboutBoxLayout
