#include "reading/EmptyFrameHandler.h"

#include "richtext/EmptyPictureFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

void EmptyFrameHandler::Register(QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    if (layout->handlerForObject(EmptyPictureFrame::kObjectType))
        return;
    layout->registerHandler(EmptyPictureFrame::kObjectType, new EmptyFrameHandler(&document));
}

QSizeF EmptyFrameHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    return {format.doubleProperty(QTextFormat::ImageWidth),
            format.doubleProperty(QTextFormat::ImageHeight)};
}

void EmptyFrameHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                   const QTextFormat&) {
    painter->save();
    painter->setPen(QPen(Qt::gray, 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
