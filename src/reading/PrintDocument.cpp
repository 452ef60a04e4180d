#include "reading/PrintDocument.h"

#include "reading/DocumentScale.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>
#include <memory>

namespace {

// The document as printed: the shown one's content, which fetches nothing it does not hold.
class PrintedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(QByteArray()); }
};

// The layouts' unit: pixels of a 96 dpi screen, as the viewer lays the document out.
constexpr double kLayoutDpi = 96.0;
constexpr double kMarginMm = 20.0;

std::unique_ptr<QTextDocument> CopyForPrinting(const QTextDocument& shown,
                                               const PrintRange& range) {
    auto copy = std::make_unique<PrintedDocument>();
    copy->setUndoRedoEnabled(false);
    copy->setDefaultFont(shown.defaultFont());
    copy->setDefaultTextOption(shown.defaultTextOption());
    copy->setDocumentMargin(shown.documentMargin());
    copy->rootFrame()->setFrameFormat(shown.rootFrame()->frameFormat());
    QTextCursor source(const_cast<QTextDocument*>(&shown));
    if (range.selectionOnly) {
        source.setPosition(range.start);
        source.setPosition(range.end, QTextCursor::KeepAnchor);
    } else {
        source.select(QTextCursor::Document);
    }
    QTextCursor(copy.get()).insertFragment(source.selection());
    // The pictures the copy shows, from the shown document's resources.
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            copy->addResource(QTextDocument::ImageResource, name,
                              shown.resource(QTextDocument::ImageResource, name));
        }
    ScaleDocument(*copy, 1.0); // the sizes as loaded: the viewer's zoom is not printed
    return copy;
}

// Pictures wider than the page's text are drawn at its width, their shape kept.
void FitPictures(QTextDocument& document, double width) {
    QTextCursor cursor(&document);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (image.width() <= width || image.width() <= 0)
                continue;
            const double scale = width / image.width();
            image.setWidth(width);
            if (image.height() > 0)
                image.setHeight(image.height() * scale);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
}

} // namespace

int PrintDocument(const QTextDocument& shown, const QString& title, const PrintRange& range,
                  QPagedPaintDevice& device) {
    device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                          QPageLayout::Millimeter);
    const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double toDevice = device.logicalDpiX() / kLayoutDpi;
    const QSizeF area(paint.width() / toDevice, paint.height() / toDevice);

    QFont bandFont(shown.defaultFont());
    bandFont.setPixelSize(13); // 10 points at the layout's 96 dpi
    bandFont.setBold(false);
    const QFontMetricsF band(bandFont);
    const double header = band.height() * 2;
    const double footer = band.height() * 2;

    std::unique_ptr<QTextDocument> document = CopyForPrinting(shown, range);
    document->setPageSize(QSizeF(area.width(), area.height() - header - footer));
    FitPictures(*document, area.width() - 2 * document->documentMargin());
    const int pages = qMax(1, document->pageCount());
    const double pageHeight = document->pageSize().height();

    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    painter.scale(toDevice, toDevice);
    const int first = qBound(1, range.firstPage, pages) - 1;
    const int last = range.lastPage > 0 ? qMin(range.lastPage, pages) : pages;
    for (int page = first; page < last; ++page) {
        if (page > first)
            device.newPage();
        painter.setFont(bandFont);
        painter.setPen(Qt::black);
        const QString heading = band.elidedText(title.trimmed(), Qt::ElideRight, area.width());
        painter.drawText(QRectF(0, 0, area.width(), band.height()), Qt::AlignLeft, heading);
        painter.drawText(QRectF(0, area.height() - band.height(), area.width(), band.height()),
                         Qt::AlignHCenter, QStringLiteral("%1 / %2").arg(page + 1).arg(pages));

        painter.save();
        painter.translate(0, header);
        const QRectF clip(0, page * pageHeight, area.width(), pageHeight);
        painter.setClipRect(QRectF(0, 0, area.width(), pageHeight));
        painter.translate(0, -page * pageHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return pages;
}
