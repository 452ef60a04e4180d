#pragma once

#include <QObject>

class FindField;
class QMenu;
class QPrinter;
class TRichEdit;

// The viewer's commands on its document, in a context menu over the text (right click,
// the context-menu key, Shift+F10) and each by its key as well: Копировать (Ctrl+C),
// Выделить всё (Ctrl+A), Найти… (Ctrl+F), Масштаб (zoom in, out, 100 %), Печать…
// (Ctrl+P), Предварительный просмотр…. Printing goes through the system's print dialog (a
// printer, or a PDF file where the user names one); with text selected the dialog offers
// the selection alone, and the preview shows what the dialog would print.
class DocumentMenu : public QObject {
    Q_OBJECT
public:
    DocumentMenu(TRichEdit* text, FindField* find);

    // The menu as it stands now (Копировать only with text selected); the caller owns it.
    QMenu* Make();
    // Opens the print dialog and prints what it is asked to.
    void Print();
    // Shows the pages as they would print, with a print button of its own that opens the
    // same print dialog.
    void Preview();
    // Prints the document, or its selection where the printer is set to it, as the dialog
    // would once accepted; the number of pages of the document (or selection).
    int PrintTo(QPrinter& printer);

private:
    // The print dialog over the parent, set to the selection where there is one.
    bool ChoosePrinter(QPrinter& printer, QWidget* parent);
    void ShowAt(const QPoint& local);

    TRichEdit* text_;
    FindField* find_;
};
