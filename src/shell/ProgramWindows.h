#pragma once

#include <memory>

class TMainForm;
class TForm1;
class TAboutBox;

// The program's three windows, each created once in start-up order (the main window, the
// viewer, the About box) and held in its global; destroyed the last created first.
class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

private:
    std::unique_ptr<TMainForm> main_;
    std::unique_ptr<TForm1> viewer_;
    std::unique_ptr<TAboutBox> about_;
};
