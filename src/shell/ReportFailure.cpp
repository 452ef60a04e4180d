#include "shell/ReportFailure.h"

#include "course/FailureText.h"
#include "toolkit/Application.h"

void ReportFailure(const QString& message) {
    Application::ShowFailureBox(FailureText(message));
}
