#include "toolkit/PaletteColor.h"

#include <QWidget>

void SetPaletteColor(QWidget& control, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = control.palette();
    palette.setColor(role, color);
    control.setPalette(palette);
}
