#include "toolkit/TPanel.h"

#include <QPainter>

namespace {

// One bevel frame along the inside of r: lowered is dark at the top and left and light at
// the bottom and right; raised is the other way round.
void DrawBevel(QPainter& painter, const QRect& r, TPanel::Bevel bevel, const QPalette& palette) {
    if (bevel == TPanel::Bevel::None || r.width() <= 0 || r.height() <= 0)
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = bevel == TPanel::Bevel::Raised ? light : dark;
    const QColor bottomRight = bevel == TPanel::Bevel::Raised ? dark : light;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::Button)) {
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TPanel::SetBevelOuter(Bevel bevel) {
    outer_ = bevel;
    update();
}

void TPanel::SetBevelInner(Bevel bevel) {
    inner_ = bevel;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    QRect r = rect();
    if (outer_ != Bevel::None) {
        DrawBevel(painter, r, outer_, palette());
        r.adjust(1, 1, -1, -1);
    }
    DrawBevel(painter, r, inner_, palette());
}
