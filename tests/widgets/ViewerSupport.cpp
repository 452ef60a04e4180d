/*
 * Builds a temporary course folder with the program's windows over it, and drives those windows
 * from inside Qt's event loops. Course puts the files and application settings in place before it
 * creates the windows. WhenShown and FailureBoxText queue timers first, because the call that
 * opens a modal dialog blocks until it closes and its nested loop is what runs them. Mouse carries
 * the held buttons and the last position from one event to the next.
 */
#include "ViewerSupport.h"

#include "course/ProgramFolder.h"
#include "course/ReportFailure.h"
#include "toolkit/Application.h"
#include "toolkit/Font.h"
#include "toolkit/TListBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ViewerTest {

Course::Course(const QByteArray& catalogue) {
    InstallFontSubstitutions();
    Application::SetTitle(QStringLiteral("Labdesk"));
    Application::SetFailureReporter(ReportFailure);
    // Hiding the last visible window would otherwise let Qt quit the application while a test
    // still needs its event loops.
    QApplication::setQuitOnLastWindowClosed(false);
    Write(QStringLiteral("Descript.map"), catalogue);
    SetExecutablePathForTesting(dir_.filePath(QStringLiteral("labdesk")));
    Unit1::Dragging = false;
    // An empty picture: the About box then has nothing to report at its creation.
    Write(QStringLiteral("Resource.dat"), {});
    windows_ = std::make_unique<ProgramWindows>();
}

Course::~Course() = default;

QString Course::Path(const QString& name) const {
    return dir_.filePath(name);
}

void Course::Write(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void Course::ShowMainWindow() const {
    MainForm->show();
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
}

void Course::Select(int index) const {
    TListBox* list = MainForm->ListBox1;
    list->setCurrentIndex(list->model()->index(index, 0));
    // Setting the current index in code is not a click, so the handler is called by hand.
    MainForm->ListBox1Click();
}

void WhenShown(std::function<void()> body, int timeoutMs) {
    QTimer::singleShot(0, qApp, std::move(body));
    QTimer::singleShot(timeoutMs, qApp, [] {
        if (Form1 && Form1->IsShownModally()) {
            ADD_FAILURE() << "the viewer was still up; closing it";
            Form1->SetModalResult(mrCancel);
        }
    });
}

bool WaitForViewer() {
    return QTest::qWaitFor([] {
        return Form1->IsShownModally() && Form1->isVisible() &&
               QApplication::activeWindow() == Form1;
    });
}

QString FailureBoxText(const std::function<void()>& action) {
    QString text;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            poll.stop();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start();
    // With poll as the context object, this timeout is dropped when poll is destroyed on return,
    // so the captured references cannot dangle.
    QTimer::singleShot(10000, &poll, [&] {
        poll.stop();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    action();
    poll.stop();
    return text;
}

void Mouse::Press(Qt::MouseButton button, QPoint screen) {
    held_ |= button;
    send(QEvent::MouseButtonPress, button, screen);
}

void Mouse::Move(QPoint screen) {
    send(QEvent::MouseMove, Qt::NoButton, screen);
}

void Mouse::Release(Qt::MouseButton button, QPoint screen) {
    // Follows Qt's convention: the held set includes a button on its press and already lacks it on
    // its release.
    held_ &= ~Qt::MouseButtons(button);
    send(QEvent::MouseButtonRelease, button, screen);
}

void Mouse::send(QEvent::Type type, Qt::MouseButton button, QPoint screen) {
    // Shared by all Mouse objects, so event times keep rising from one mouse and test to the next.
    static int timestamp = 0;
    timestamp += step_;
    position_ = screen;
    const QPoint local = screen - window_->geometry().topLeft();
    qt_handleMouseEvent(window_->windowHandle(), local, screen, held_, button, type, Qt::NoModifier,
                        timestamp);
    QCoreApplication::processEvents();
}

} // namespace ViewerTest
