#pragma once

#include <QString>

class QWidget;

// What a screen reader is told about the toolkit's own painted controls: a label reads
// as static text named by its caption, a group box as a grouping named by its caption,
// a form as a frame (the main window) or a dialog (the others), named by its caption,
// the rich-text area as a read-only document whose text is read.
// Qt's own controls (list, edits, buttons) describe themselves.
namespace AccessibleControls {

// Installs the description once for the whole program; every painted control calls it.
void Install();

// A caption as a screen reader says it: the ampersands resolved, nothing underlined.
QString SpokenCaption(const QString& caption);

} // namespace AccessibleControls
