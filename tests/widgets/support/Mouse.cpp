#include "Mouse.h"

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

namespace WidgetTest {

void Mouse::Press(Qt::MouseButton button, QPoint screen) {
    held_ |= button;
    Send(QEvent::MouseButtonPress, button, screen);
}

void Mouse::Move(QPoint screen) {
    Send(QEvent::MouseMove, Qt::NoButton, screen);
}

void Mouse::Release(Qt::MouseButton button, QPoint screen) {
    held_ &= ~Qt::MouseButtons(button);
    Send(QEvent::MouseButtonRelease, button, screen);
}

void Mouse::Send(QEvent::Type type, Qt::MouseButton button, QPoint screen) {
    static int timestamp = 0;
    timestamp += step_;
    position_ = screen;
    const QPoint local = screen - window_->geometry().topLeft();
    qt_handleMouseEvent(window_->windowHandle(), local, screen, held_, button, type, Qt::NoModifier,
                        timestamp);
    QCoreApplication::processEvents();
}

} // namespace WidgetTest
