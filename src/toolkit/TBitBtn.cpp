#include "toolkit/TBitBtn.h"

TBitBtn::TBitBtn(QWidget* parent, const QString& caption) : QPushButton(caption, parent) {
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}
