#pragma once

#include <QVariant>

class QTextDocument;
class QTextFormat;

// Draws a document at a scale of its own sizes: every length its formats hold (font sizes in
// pixels or points, pictures, indents and margins, tab stops, line heights, table column
// widths, cell padding and borders, the document's margin and default font) becomes its
// loaded value times scale. The loaded values are kept beside the scaled ones, so any scale
// can follow any other and 1 gives the document back exactly as it was loaded. The text
// and its positions do not change. One edit block: the layout runs once afterwards.
void ScaleDocument(QTextDocument& document, double scale);

// A format's property as the document was loaded, whatever scale it is drawn at now.
QVariant LoadedProperty(const QTextFormat& format, int property);
