#pragma once

#include <QPalette>

class QWidget;

// Gives a control's palette one colour for a role in every colour group (active,
// inactive, disabled), keeping the rest of the palette.
void SetPaletteColor(QWidget& control, QPalette::ColorRole role, const QColor& color);
