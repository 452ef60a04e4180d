#include "toolkit/TLabel.h"

TLabel::TLabel(QWidget* parent, const QString& caption) : QLabel(caption, parent) {
    setTextFormat(Qt::PlainText);
}
