#pragma once

#include <QString>

class QPagedPaintDevice;
class QTextDocument;

// What of a shown document goes to paper.
struct PrintRange {
    // The whole document, or the characters [start, end) of it.
    bool selectionOnly = false;
    int start = 0;
    int end = 0;
    // The pages printed, counted from 1; 0 for the last page of the document.
    int firstPage = 1;
    int lastPage = 0;
};

// Prints a shown document onto pages of the device (a printer, a PDF file), as it reads at
// 100 % whatever the zoom it is shown at: within margins of 2 cm, the title at the top of
// each page and "n / m" at its foot, pictures wider than the page scaled down to fit it,
// tables split between pages by rows. The text area's background is not the document's,
// so it is not printed. The document names no file to read: pictures come from the shown
// document's own resources, nothing else is fetched. Returns the number of pages.
int PrintDocument(const QTextDocument& shown, const QString& title, const PrintRange& range,
                  QPagedPaintDevice& device);
