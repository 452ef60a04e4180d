#pragma once

// The course search window as designed, at 96 pixels per inch: as wide as the main window,
// a find field at the top, the results below it and a line at the foot.
#include "toolkit/Design.h"

namespace SearchFormLayout {
inline constexpr FormDesign SearchForm{
    .name = "SearchForm",
    .caption = u"Поиск",
    .border = TBorderStyle::Dialog,
    .clientSize = {476, 300},
};

inline constexpr LabelDesign Label1{
    .name = "Label1",
    .geometry = {8, 10, 0, 0},
    .caption = u"Найти:",
    .autoSize = TLabel::AutoSize::On,
};
inline constexpr QRect Edit1{52, 6, 416, 21};
inline constexpr QRect ListView1{8, 33, 460, 245};
// The foot: how far reading has got, then what was found and what could not be read.
inline constexpr LabelDesign Label2{
    .name = "Label2",
    .geometry = {8, 282, 460, 14},
};
} // namespace SearchFormLayout
