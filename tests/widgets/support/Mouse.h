#pragma once

#include <QEvent>
#include <QPoint>
#include <QWidget>

namespace WidgetTest {

// A mouse on a top-level window, driven by screen positions: each event's window-relative
// position is taken from where the window is at the time of that event.
class Mouse {
public:
    explicit Mouse(QWidget* window) : window_(window) {}
    void Press(Qt::MouseButton button, QPoint screen);
    void Move(QPoint screen);
    void Release(Qt::MouseButton button, QPoint screen);
    void Press(Qt::MouseButton button) { Press(button, position_); }
    void Release(Qt::MouseButton button) { Release(button, position_); }
    // Milliseconds between events; the default keeps any two presses from being a
    // double click.
    void SetTimeStep(int ms) { step_ = ms; }

private:
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint screen);
    QWidget* window_;
    QPoint position_;
    Qt::MouseButtons held_;
    int step_ = 10000;
};

} // namespace WidgetTest
