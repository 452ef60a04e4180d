#include "toolkit/TBitBtn.h"

#include <QKeyEvent>

TBitBtn::TBitBtn(QWidget* parent, const QString& caption) : QPushButton(caption, parent) {
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog Qt presses a focused button with Space only.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat() && isEnabled()) {
        animateClick();
        return;
    }
    QPushButton::keyPressEvent(event);
}
