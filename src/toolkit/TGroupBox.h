#pragma once

#include <QWidget>

// A captioned 3D etched frame. The frame's top line runs at half the caption's height;
// the caption is drawn 8 pixels from the left edge on the window's face colour.
// Its inner area is the box less 2 pixels left, right and below, and less the
// caption's text height plus 2 above. The text height is the design's (the font the
// layout names has it); a substitute font with other metrics does not move the frame.
class TGroupBox : public QWidget {
    Q_OBJECT
public:
    TGroupBox(QWidget* parent, const QString& caption);
    QRect InnerRect() const;
    const QString& Caption() const { return caption_; }
    // The caption font's text height as designed, in pixels.
    void SetTextHeight(int pixels);
    // The control that fills the inner area whatever the box's size.
    void SetFillControl(QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString caption_;
    QWidget* fill_ = nullptr;
    int textHeight_ = 0; // 0: the font's own
};
