#pragma once

// Helpers for the viewer's widget tests: waiting for its modal showing, and the failure box.

#include "viewer/Unit1.h"

#include <QString>
#include <functional>

namespace ViewerTest {

// Runs body once the event loop runs again, from inside whatever modal loop is up by
// then; if the viewer is still shown modally after timeoutMs, it is closed with a
// failure recorded, so a broken test does not hang.
void WhenShown(std::function<void()> body, int timeoutMs = 10000);

// Waits until the viewer is shown modally and active.
bool WaitForViewer();

// Runs action and returns the text of the failure box it brought up (closing it), or an
// empty string when none came up.
QString FailureBoxText(const std::function<void()>& action);

} // namespace ViewerTest
