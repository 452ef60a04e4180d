#include "toolkit/Application.h"

#include "toolkit/TForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

QString& TitleStorage() {
    static QString title;
    return title;
}

Application::FailureReporter& ReporterStorage() {
    static Application::FailureReporter reporter;
    return reporter;
}

bool terminated = false;

} // namespace

namespace Application {

void SetTitle(const QString& title) {
    TitleStorage() = title;
}
const QString& Title() {
    return TitleStorage();
}

void SetFailureReporter(FailureReporter reporter) {
    ReporterStorage() = std::move(reporter);
}

void HandleFailure(const QString& message) {
    try {
        if (ReporterStorage())
            ReporterStorage()(message);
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

} // namespace Application
