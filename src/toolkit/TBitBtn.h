#pragma once

#include <QPushButton>

// A push button showing its caption centred (no picture). Follows its window's font.
// Space or Enter presses it while it has the focus.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    TBitBtn(QWidget* parent, const QString& caption);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
