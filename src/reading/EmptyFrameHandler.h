#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Draws the empty frames the reader leaves for pictures it cannot show
// (EmptyPictureFrame): a thin grey outline of the picture's size.
class EmptyFrameHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Lets the document's layout draw frames; the handler lives as long as the document.
    static void Register(QTextDocument& document);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    explicit EmptyFrameHandler(QObject* parent) : QObject(parent) {}
};
