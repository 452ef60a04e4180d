#pragma once

#include <QWidget>

// A rectangular panel in its own colour with up to two bevels, each one pixel wide: the
// outer one at the edge, the inner one just inside it. The controls on it are placed in
// the panel's full area, bevels included. The colour is the panel's own: the controls on
// it keep the system's colours.
class TPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Lowered, Raised };

    explicit TPanel(QWidget* parent);

    void SetColor(const QColor& color);
    void SetBevelOuter(Bevel bevel);
    void SetBevelInner(Bevel bevel);
    Bevel BevelOuter() const { return outer_; }
    Bevel BevelInner() const { return inner_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::None;
};
