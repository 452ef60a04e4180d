#pragma once

// Helpers for the viewer's widget tests: a course folder on disk with the main window and
// the viewer over it, synthetic mouse input with screen positions, and the failure box.

#include "main_window/Main.h"
#include "shell/ProgramWindows.h"
#include "viewer/Unit1.h"

#include <QTemporaryDir>
#include <QWindow>
#include <functional>
#include <memory>

namespace ViewerTest {

// A course folder with a catalogue and the main window and viewer created as at start-up
// (the About box is not needed). The globals MainForm and Form1 are set for its lifetime.
class Course {
public:
    // catalogue: the bytes of Descript.map.
    explicit Course(const QByteArray& catalogue);
    ~Course();

    QString Path(const QString& name) const;
    void Write(const QString& name, const QByteArray& bytes) const;
    // Shows the main window and waits until it is active.
    void ShowMainWindow() const;
    // Selects list entry i as a click would.
    void Select(int index) const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<ProgramWindows> windows_;
};

// Runs body once the event loop runs again, from inside whatever modal loop is up by
// then; if the viewer is still shown modally after timeoutMs, it is closed with a
// failure recorded, so a broken test does not hang.
void WhenShown(std::function<void()> body, int timeoutMs = 10000);

// Waits until the viewer is shown modally and active.
bool WaitForViewer();

// Runs action and returns the text of the failure box it brought up (closing it), or an
// empty string when none came up.
QString FailureBoxText(const std::function<void()>& action);

// A mouse on the viewer's window, driven by screen positions: each event's window-relative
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
    void send(QEvent::Type type, Qt::MouseButton button, QPoint screen);
    QWidget* window_;
    QPoint position_;
    Qt::MouseButtons held_;
    int step_ = 10000;
};

} // namespace ViewerTest
