#pragma once

#include <QString>

class QTextCursor;

// The selection's plain text, as Qt gives it, with the blocks a long line was cut into
// joined again: what copying gives.
QString SelectedText(const QTextCursor& selection);
// Whether the selection holds a place where a line was cut (copying then joins it).
bool CrossesCut(const QTextCursor& selection);
