#include "toolkit/Application.h"

#include "toolkit/TForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString& titleStorage() {
    static QString title;
    return title;
}

Application::FailureReporter& reporterStorage() {
    static Application::FailureReporter reporter;
    return reporter;
}

bool terminated = false;
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    // Only async-signal-safe work here: wake the event loop.
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

} // namespace

namespace Application {

void SetTitle(const QString& title) {
    titleStorage() = title;
}
const QString& Title() {
    return titleStorage();
}

void SetFailureReporter(FailureReporter reporter) {
    reporterStorage() = std::move(reporter);
}

void HandleFailure(const QString& message) {
    try {
        if (reporterStorage())
            reporterStorage()(message);
        else
            ShowFailureBox(message);
    } catch (...) {
        // The failure display itself must never throw into Qt.
    }
}

void ShowFailureBox(const QString& text) {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("FailureBox"));
    // A message quotes paths and names from outside; none of it is markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (previouslyActive && previouslyActive->isVisible())
        previouslyActive->activateWindow();
}

void Terminate() {
    terminated = true;
    TForm::EndAllModalShowings();
    QCoreApplication::exit(0);
}

bool Terminated() {
    return terminated;
}

void InstallTerminationSignals() {
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        Terminate();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace Application
