#include "shell/TerminationSignals.h"

#include "toolkit/Application.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// One pipe wakes the event loop, the other the thread that enforces the deadline; the
// handler may only write to them.
int loopPipe[2] = {-1, -1};
int deadlinePipe[2] = {-1, -1};

void OnSignal(int) {
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(loopPipe[1], &c, 1);
    n = ::write(deadlinePipe[1], &c, 1);
    errno = saved;
}

void EnforceDeadline() {
    char c = 0;
    while (::read(deadlinePipe[0], &c, 1) < 0 && errno == EINTR) {
    }
    timespec rest{0, 400'000'000};
    while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
    // Still here: the event loop did not get to the request in time.
    ::_exit(0);
}

} // namespace

void TerminationSignals::Install() {
    if (loopPipe[0] >= 0)
        return;
    if (::pipe2(loopPipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(deadlinePipe, O_CLOEXEC) != 0)
        return;
    // The handler must never block on a full pipe.
    ::fcntl(deadlinePipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(loopPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[16];
        while (::read(loopPipe[0], buffer, sizeof buffer) > 0) {
        }
        Application::Terminate();
    });
    try {
        std::thread(EnforceDeadline).detach();
    } catch (const std::system_error&) {
        // No thread to be had (memory is short): requests still end the run through the loop.
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}
