#include "course/ReportFailure.h"

#include "toolkit/Application.h"

QString FailureText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ReportFailure(const QString& message) {
    Application::ShowFailureBox(FailureText(message));
}
