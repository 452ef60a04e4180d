#pragma once

// The fixture of every end-to-end case: its own X session, its own course folder, the
// program started from "/" and stopped (with a screenshot) if the case leaves it
// running. Screenshots and the program's output land in ArtefactDir()/<Suite>.<Case>/.

#include "Harness.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace e2e {

// The main window as the student sees it.
inline const std::string kMainTitle = "Тарвенол";
inline constexpr int kClientWidth = 476;
inline constexpr int kClientHeight = 163;

// Cases for features that have not landed on main yet are compiled but skipped; the
// build turns them on (see e2e.cmake) once the feature is there.
#ifndef LABDESK_E2E_VIEWER
#define LABDESK_E2E_VIEWER 0
#endif
#ifndef LABDESK_E2E_ABOUT
#define LABDESK_E2E_ABOUT 0
#endif
#define E2E_REQUIRE_FEATURE(flag, what)                                                            \
    do {                                                                                           \
        if (!(flag))                                                                               \
            GTEST_SKIP() << what << " is not on this branch yet (enable it in e2e.cmake)";         \
    } while (0)

// A case that shows a known fault of the program: skipped with its description unless
// LABDESK_E2E_KNOWN_FAULTS=1 is set, when it runs and fails.
#define E2E_KNOWN_FAULT(description)                                                               \
    do {                                                                                           \
        if (!::e2e::KnownFaultsRun())                                                              \
            GTEST_SKIP() << "known fault: " << description;                                        \
    } while (0)
bool KnownFaultsRun();

class ProgramCase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lays out the course folder (with an executable called name) before Start().
    CourseFolder& Course(const std::string& executableName = "labdesk");
    // Starts the program with extra environment (e.g. LABDESK_SHOW).
    void Start(const std::map<std::string, std::string>& env = {});

    XSession& X() { return *session_; }

    // Saves a screenshot of the whole screen as NN-label.png and returns it.
    QImage Shot(const std::string& label);
    // A wait ran out: the screenshot, and beside it NN-label.txt with what the program was
    // doing (its process state and threads' stacks) and the X server's window tree.
    void Diagnose(const std::string& label);
    // Waits for a visible window whose name is exactly title; on timeout takes a
    // screenshot and fails the case.
    std::string WaitWindow(const std::string& title, std::chrono::milliseconds timeout = kWait);
    // Waits until the window is no longer viewable.
    bool WaitGone(const std::string& id, std::chrono::milliseconds timeout = kWait);
    // Waits for the program's end; a hang takes a screenshot and gives nullopt.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout = kWait);
    // Ends the case by Alt+F4 on the main window: the program must end with code 0.
    void CloseAndExpectExit(const std::string& mainId);

    // Keys meant for a window are sent only once the X input focus is on it (or its
    // frame, for keys the window manager takes such as Alt+F4). KeyTo waits for the
    // focus to be there, as it should be by then; Focus first asks the window manager to
    // activate the window. On timeout both take a screenshot, fail the case and return
    // false without typing.
    bool Focus(const std::string& id);
    bool KeyTo(const std::string& id, const std::string& keys);

    // Waits until the window is mapped, painted and settled on a picture (a relayout in
    // flight is not yet what the student sees; a caret may blink); saves it as label
    // and returns the whole screen. On timeout fails the case.
    QImage WaitPainted(const std::string& id, const std::string& label);

    // Whether the predicate holds throughout the moment: for what must not happen (a
    // window that must stay open), which has no event to wait for.
    template <class Predicate>
    bool HoldsFor(Predicate predicate, std::chrono::milliseconds moment) {
        return !WaitFor([&] { return !predicate(); }, moment);
    }
    // The visible windows of the program that carry exactly this name.
    std::vector<std::string> WindowsNamed(const std::string& title);
    // Dismisses the (focused) message box with Enter.
    void DismissBox(const std::string& id);

    // Waits for the main window, framed by the window manager and painted, with its menu
    // captions drawn.
    std::string WaitMainWindow();

    std::string caseDir_;
    int shots_ = 0;

private:
    std::unique_ptr<XSession> session_;
    std::unique_ptr<CourseFolder> course_;
    std::unique_ptr<Process> program_;
};

} // namespace e2e
