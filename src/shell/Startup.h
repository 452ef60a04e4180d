#pragma once

#include "main_window/ShowRequest.h"

#include <QByteArray>

// The show request the program was started with. Linux has no such thing in a process's
// start-up data, so a launcher passes it as LABDESK_SHOW: "maximized" (or 3) opens the
// main window maximised, "minimized" (or 7) starts iconified; anything else is normal.
ShowRequest ParseShowRequest(const QByteArray& value);

// The start-up's first work, before any window exists: sets the program folder, then starts
// reading the About box's picture and the font configuration on worker threads.
void StartReadingAhead();

// Creates the three windows in order, shows the main window, runs the message loop and
// destroys the windows, the last created first. Expects StartReadingAhead to have run and a
// QApplication to exist.
int RunProgram(ShowRequest request);

// The program's entry: hands Qt nothing but the program name and its WM_CLASS.
int ProgramMain(int argc, char** argv);
