#pragma once

#include "base/Exception.h"

#include <QString>
#include <functional>
#include <new>

class TForm;

// The program-wide part of the toolkit: the title shown on failure boxes, the one
// failure display every handler's escape reaches, and the end of the run.
namespace Application {

void SetTitle(const QString& title);
const QString& Title();

// What the dispatcher hands an escaped failure's message to. Start-up installs the
// program's ReportFailure here; until then the message box is shown as it is.
using FailureReporter = std::function<void(const QString& message)>;
void SetFailureReporter(FailureReporter reporter);
void HandleFailure(const QString& message);

// The failure message box itself: stop icon, one OK button, modal for every window of
// the program, captioned with the title. Releases any mouse grab first and activates
// the previously active window again afterwards.
void ShowFailureBox(const QString& text);

// Ends the run: every modal showing ends as cancelled, then the message loop ends.
// Safe to call from inside a modal loop and more than once.
void Terminate();
bool Terminated();

} // namespace Application

// Runs one creation or event handler. Whatever escapes it goes to the failure display;
// no exception ever crosses a Qt frame.
template <class F> void Dispatch(F&& handler) noexcept {
    try {
        handler();
    } catch (const Exception& e) {
        Application::HandleFailure(e.Message());
    } catch (const std::bad_alloc&) {
        Application::HandleFailure(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        Application::HandleFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Application::HandleFailure(QStringLiteral("Unknown failure"));
    }
}
