#pragma once

#include <QtGlobal>

class QWidget;
struct xcb_connection_t;

// The few requests to an X11 window manager that Qt does not offer, and the window
// manager's messages that Qt keeps from a window blocked by a modal one. Each function
// does nothing (or reports nothing) where the platform is not X11.
namespace X11Window {

bool Available();

// Keeps a window that is not mapped yet out of the task bar and the window switcher
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER). The window manager drops the
// state when the window is hidden, so it is set again before every showing. A window
// mapped again behind Qt's back also needs the modal state Qt set at its showing.
enum class ModalState { Kept, Set };
void SkipTaskBarAndSwitcher(QWidget* window, ModalState modal = ModalState::Kept);

// Asks the window manager to maximise the window in both directions, or in neither.
enum class Maximise { Both, Neither };
void RequestMaximise(QWidget* window, Maximise how);

// The window's maximised directions as the window manager last set them.
struct MaximisedDirections {
    bool horizontal = false;
    bool vertical = false;
};
MaximisedDirections ReadMaximised(QWidget* window);

// Maps a window that someone else unmapped while Qt still counts it as shown.
void Map(QWidget* window);

// One native event, as far as the forms care about it.
struct Event {
    enum class Kind { Other, CloseRequest, FocusIn, StateChanged };
    Kind kind = Kind::Other;
    quint32 window = 0;
};
Event Decode(const void* xcbEvent);

// Interns `count` atoms in one round trip; one the server does not give is 0 (XCB_ATOM_NONE).
void InternAtoms(xcb_connection_t* connection, const char* const names[], quint32 atoms[],
                 int count);

} // namespace X11Window
