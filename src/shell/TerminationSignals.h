#pragma once

// Termination requests, as at log-off or from a task manager (SIGTERM, SIGINT, SIGHUP): the
// run ends as when the main window is closed, an open viewer or About box cancelled, with
// exit code 0. Should the user-interface thread still be busy 0.4 s after the
// request (a long document load runs on it), the process ends there and then, with code 0
// all the same: the program writes nothing, so nothing is lost by not winding down.
class TerminationSignals {
public:
    // Once, after the QApplication exists.
    static void Install();
};
