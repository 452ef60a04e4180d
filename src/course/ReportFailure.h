#pragma once

#include <QString>

// The text a failure box shows for a message: a "." is appended when the message is not
// empty and its last character's code is above that of "." itself.
QString FailureText(const QString& message);

// Shows the one failure box and returns when the user has dismissed it.
void ReportFailure(const QString& message);
