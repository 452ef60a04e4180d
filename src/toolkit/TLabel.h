#pragma once

#include "toolkit/MouseTypes.h"

#include <QWidget>
#include <vector>

// A caption with its ampersands resolved: the text to draw and the positions in it of the
// characters to underline.
struct TLabelText {
    QString text;
    std::vector<int> underlined;
};
// "&x" draws x underlined, "&&" draws one "&", a lone "&" at the end draws nothing.
TLabelText ResolveAmpersands(const QString& caption);

// A text label: left-aligned at the top, no word wrap, tabs expanded, the ampersand rule,
// text cut at the label's edges. Opaque by default, filled with its palette's window
// colour (its parent's colour unless given one). Reports mouse presses, moves and
// releases with positions relative to its top-left corner. A left press captures the
// mouse for the label until the left button is released; other presses do not.
class TLabel : public QWidget {
    Q_OBJECT
public:
    enum class Background { Opaque, Transparent };
    enum class AutoSize { Off, On };

    TLabel(QWidget* parent, const QString& caption);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }
    void SetColor(const QColor& color);
    void SetFontColor(const QColor& color);
    void SetBackground(Background background);
    // On: the label takes the size of its text whenever the caption or font changes.
    void SetAutoSize(AutoSize autoSize);
    // Text that would reach past x (in the label's coordinates) is cut before it at a
    // whole character and ends in an ellipsis, as where something covers the label's end;
    // -1, the default, cuts it at the label's edge as it stands.
    void SetTextEnd(int x);

signals:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint LocalPosition(const QMouseEvent& event) const;
    bool Reaches(const QPoint& local) const;
    void AdjustToText();
    void Press(QMouseEvent& event, TShiftState extra);

    QString caption_;
    Background background_ = Background::Opaque;
    AutoSize autoSize_ = AutoSize::Off;
    int textEnd_ = -1;
    bool captured_ = false;
};
