#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Draws a picture that cannot be shown as an empty frame of its size: a thin grey outline.
// The frame is an inline object of its own type whose width and height are those of the
// picture as shown.
class EmptyPictureFrame : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1;

    // The format of a frame of the given size. The document must be made able to draw it
    // with Register before it is shown.
    static QTextCharFormat Format(qreal width, qreal height, const QTextCharFormat& base);
    // Lets the document's layout draw frames; the handler lives as long as the document.
    static void Register(QTextDocument& document);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    explicit EmptyPictureFrame(QObject* parent) : QObject(parent) {}
};
