#pragma once

#include <QFlags>
#include <QMouseEvent>

// The mouse button an event is about, as the handlers of the units see it.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The keys and mouse buttons held when a mouse event happened, and whether a press is the
// second one of a double click.
enum TShiftStateFlag {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// The shift state of a Qt mouse event: its modifiers and the buttons held.
TShiftState ShiftStateOf(const QMouseEvent& event);
