#pragma once

#include <QImage>
#include <QRect>

class QWidget;

namespace WidgetTest {

// What a widget shows, as 32-bit RGB.
QImage GrabOf(QWidget* widget);

bool IsRed(QRgb c);

// Bounding box and count of the pixels that are not the background colour.
struct Ink {
    QRect box;
    int count = 0;
};
Ink InkOf(const QImage& image, QRgb background);

} // namespace WidgetTest
