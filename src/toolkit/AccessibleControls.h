#pragma once

#include <QString>

class QWidget;

// What a screen reader is told about the toolkit's own painted controls: a label reads
// as static text named by its caption, a group box as a grouping named by its caption,
// a form as a frame (the main window) or a dialog (the others), named by its caption,
// the rich-text area as a read-only document whose text is read, the picture as a
// graphic, each menu bar command as a menu item. Qt describes its own controls (list,
// edits, buttons, scroll bars); in the program's windows through AccessibleGuard, so that
// no control of a window blocked by a modal one reports itself enabled or acts.
namespace AccessibleControls {

// Installs the description once for the whole program; every painted control calls it.
void Install();

// Tells a screen reader that the window's controls have become disabled or enabled
// because a modal window now blocks it or no longer does.
void BlockingChanged(QWidget* window);

// A caption as a screen reader says it: the ampersands resolved, nothing underlined.
QString SpokenCaption(const QString& caption);

} // namespace AccessibleControls
