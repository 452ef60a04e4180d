#include "richtext/EmptyPictureFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

QTextCharFormat EmptyPictureFrame::Format(qreal width, qreal height, const QTextCharFormat& base) {
    QTextCharFormat format = base;
    format.setObjectType(kObjectType);
    format.setProperty(QTextFormat::ImageWidth, width);
    format.setProperty(QTextFormat::ImageHeight, height);
    return format;
}

void EmptyPictureFrame::Register(QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    if (layout->handlerForObject(kObjectType))
        return;
    layout->registerHandler(kObjectType, new EmptyPictureFrame(&document));
}

QSizeF EmptyPictureFrame::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    return {format.doubleProperty(QTextFormat::ImageWidth),
            format.doubleProperty(QTextFormat::ImageHeight)};
}

void EmptyPictureFrame::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                   const QTextFormat&) {
    painter->save();
    painter->setPen(QPen(Qt::gray, 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
