#pragma once

#include "shell/FailureText.h"

#include <QString>

// Shows the one failure box and returns when the user has dismissed it.
void ReportFailure(const QString& message);
