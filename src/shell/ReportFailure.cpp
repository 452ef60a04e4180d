#include "shell/ReportFailure.h"

#include "toolkit/Application.h"

void ReportFailure(const QString& message) {
    Application::ShowFailureBox(FailureText(message));
}
