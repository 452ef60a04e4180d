#include "richtext/EmptyPictureFrame.h"

QTextCharFormat EmptyPictureFrame::Format(qreal width, qreal height, const QTextCharFormat& base) {
    QTextCharFormat format = base;
    format.setObjectType(kObjectType);
    format.setProperty(QTextFormat::ImageWidth, width);
    format.setProperty(QTextFormat::ImageHeight, height);
    return format;
}
