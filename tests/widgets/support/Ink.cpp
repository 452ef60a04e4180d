#include "Ink.h"

#include <QWidget>

namespace WidgetTest {

QImage GrabOf(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110;
}

Ink InkOf(const QImage& image, QRgb background) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.count;
            }
    return ink;
}

} // namespace WidgetTest
