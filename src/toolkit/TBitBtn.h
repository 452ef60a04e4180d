#pragma once

#include <QPushButton>

// A push button showing its caption centred (no picture). Follows its window's font.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    TBitBtn(QWidget* parent, const QString& caption);
};
