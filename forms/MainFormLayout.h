#pragma once

// The main window as designed, at 96 pixels per inch: client coordinates of each control.
#include <QRect>
#include <QSize>

namespace MainFormLayout {
inline constexpr const char16_t* Caption = u"Тарвенол";
inline constexpr QSize ClientSize{476, 163};
inline constexpr QRect GroupBox1{0, 0, 476, 138};
inline constexpr const char16_t* GroupBox1Caption = u" Список лабораторных работ ";
// The text height of the group box's font ("MS Sans Serif", 8 points) as designed.
inline constexpr int GroupBox1TextHeight = 13;
inline constexpr QRect BitBtn1{2, 139, 157, 24};
inline constexpr QRect BitBtn2{160, 139, 157, 24};
inline constexpr QRect BitBtn3{318, 139, 157, 24};
inline constexpr const char16_t* BitBtn1Caption = u"Теоретические сведения";
inline constexpr const char16_t* BitBtn2Caption = u"Индивидуальные задания";
inline constexpr const char16_t* BitBtn3Caption = u"Контрольные вопросы";
inline constexpr const char16_t* HelpItemCaption = u"&Об авторах";
inline constexpr const char16_t* ExitItemCaption = u"&Выход";
inline constexpr const char16_t* FontFamily = u"MS Sans Serif";
inline constexpr int FontPoints = 8;
inline constexpr int MaximisedFontPoints = 12;
} // namespace MainFormLayout
