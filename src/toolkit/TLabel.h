#pragma once

#include <QLabel>

// A text label. "&x" draws x underlined; "&&" draws one "&".
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& caption);
    void SetCaption(const QString& caption) { setText(caption); }
    QString Caption() const { return text(); }
};
