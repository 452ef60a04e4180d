#include "ViewerSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ViewerTest {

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
    QTimer::singleShot(10000, &poll, [&] {
        poll.stop();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    action();
    poll.stop();
    return text;
}

} // namespace ViewerTest
