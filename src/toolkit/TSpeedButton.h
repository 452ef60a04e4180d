#pragma once

#include <QToolButton>

// A button that never takes the keyboard focus, showing its caption centred on its face.
// It clicks when the left button is pressed on it and released over it.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(QWidget* parent, const QString& caption);
};
