#pragma once

#include <QString>

// The program's failure reporter: shows the one failure box with the message's failure
// text and returns when the user has dismissed it.
void ReportFailure(const QString& message);
