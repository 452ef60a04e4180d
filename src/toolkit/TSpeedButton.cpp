#include "toolkit/TSpeedButton.h"

TSpeedButton::TSpeedButton(QWidget* parent, const QString& caption) : QToolButton(parent) {
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(false);
}
