#include "toolkit/TJPEGImage.h"

#include "base/FileIO.h"

#include <QPainter>

TJPEGImage::TJPEGImage(QWidget* parent) : QWidget(parent) {}

QImage TJPEGImage::ReadPicture(const FilePath& fileName, const TJPEGSettings& settings) {
    const QByteArray bytes = ReadWholeFile(fileName, kJpegMaxFileBytes);
    if (bytes.isEmpty())
        return {};
    return DecodeJpeg(bytes, settings);
}

void TJPEGImage::setFileName(const FilePath& fileName) {
    LoadFileWith(fileName, [&] { return ReadPicture(fileName, *this); });
}

void TJPEGImage::LoadFileWith(const FilePath& fileName, const std::function<QImage()>& read) {
    fileName_ = fileName;
    if (fileName.IsEmpty())
        return;
    QImage decoded = read();
    if (decoded.isNull())
        return;
    // Only a complete picture gets this far: the old one is replaced, never half-drawn.
    picture_ = std::move(decoded);
    pixmap_ = QPixmap();
    fitToPicture();
    update();
}

void TJPEGImage::setAutoSize(bool on) {
    autoSize_ = on;
    fitToPicture();
}

void TJPEGImage::setStretch(bool on) {
    if (stretch_ == on)
        return;
    stretch_ = on;
    update();
}

void TJPEGImage::fitToPicture() {
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size()); // resize keeps the top-left corner
}

void TJPEGImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    if (pixmap_.isNull())
        pixmap_ = QPixmap::fromImage(picture_);
    QPainter painter(this);
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPixmap(rect(), pixmap_);
    } else {
        painter.drawPixmap(0, 0, pixmap_);
    }
}
