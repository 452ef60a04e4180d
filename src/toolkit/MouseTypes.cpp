#include "toolkit/MouseTypes.h"

TShiftState ShiftStateOf(const QMouseEvent& event) {
    TShiftState shift;
    const Qt::KeyboardModifiers keys = event.modifiers();
    shift.setFlag(ssShift, keys & Qt::ShiftModifier);
    shift.setFlag(ssAlt, keys & Qt::AltModifier);
    shift.setFlag(ssCtrl, keys & Qt::ControlModifier);
    const Qt::MouseButtons buttons = event.buttons();
    shift.setFlag(ssLeft, buttons & Qt::LeftButton);
    shift.setFlag(ssRight, buttons & Qt::RightButton);
    shift.setFlag(ssMiddle, buttons & Qt::MiddleButton);
    return shift;
}
