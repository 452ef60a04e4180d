#pragma once

// The main window as designed, at 96 pixels per inch: client coordinates of each control.
#include "toolkit/Design.h"

namespace MainFormLayout {
inline constexpr FormDesign MainForm{
    .name = "MainForm",
    .caption = u"Тарвенол",
    .border = TBorderStyle::Single,
    .clientSize = {476, 163},
};
// The window's and the list's font while the window is maximised.
inline constexpr FontDesign MaximisedFont{
    .family = kDefaultFontFamily,
    .size = 12,
    .style = FontStyle::Bold,
};

inline constexpr MenuItemDesign HelpItem{.name = "HelpItem", .caption = u"&Об авторах"};
inline constexpr MenuItemDesign ExitItem{.name = "ExitItem", .caption = u"&Выход"};
// The course search, after the two designed commands so that they keep their places.
inline constexpr MenuItemDesign SearchItem{.name = "SearchItem", .caption = u"&Поиск"};

// Disabled until a lab with that document is selected.
inline constexpr BitBtnDesign BitBtn1{
    .name = "BitBtn1",
    .geometry = {2, 139, 157, 24},
    .caption = u"Теоретические сведения",
    .enabled = Enabled::No,
};
inline constexpr BitBtnDesign BitBtn2{
    .name = "BitBtn2",
    .geometry = {160, 139, 157, 24},
    .caption = u"Индивидуальные задания",
    .enabled = Enabled::No,
};
inline constexpr BitBtnDesign BitBtn3{
    .name = "BitBtn3",
    .geometry = {318, 139, 157, 24},
    .caption = u"Контрольные вопросы",
    .enabled = Enabled::No,
};

inline constexpr GroupBoxDesign GroupBox1{
    .name = "GroupBox1",
    .geometry = {0, 0, 476, 138},
    .caption = u" Список лабораторных работ ",
    .font = MainForm.font,
    .fontColor = FixedColor(0x000080),
    // The text height of its font ("MS Sans Serif", 8 points) as designed.
    .textHeight = 13,
};
// Fills the group box's inner area.
inline constexpr ListBoxDesign ListBox1{.name = "ListBox1", .font = MainForm.font};
} // namespace MainFormLayout
