#include "toolkit/TJPEGImage.h"

#include "base/FileIO.h"

#include <QPainter>

TJPEGImage::TJPEGImage(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Рисунок"));
}

QImage TJPEGImage::ReadPicture(const FilePath& fileName, const TJPEGSettings& settings) {
    const QByteArray bytes = ReadWholeFile(fileName, kJpegMaxFileBytes);
    if (bytes.isEmpty())
        return {};
    return DecodeJpeg(bytes, settings);
}

void TJPEGImage::SetFileName(const FilePath& fileName) {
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
    FitToPicture();
    update();
}

void TJPEGImage::SetAutoSize(AutoSize autoSize) {
    autoSize_ = autoSize;
    FitToPicture();
}

void TJPEGImage::SetStretch(Stretch stretch) {
    if (stretch_ == stretch)
        return;
    stretch_ = stretch;
    update();
}

void TJPEGImage::FitToPicture() {
    if (autoSize_ == AutoSize::On && !picture_.isNull())
        resize(picture_.size()); // resize keeps the top-left corner
}

void TJPEGImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    if (pixmap_.isNull())
        pixmap_ = QPixmap::fromImage(picture_);
    QPainter painter(this);
    if (stretch_ == Stretch::On) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPixmap(rect(), pixmap_);
    } else {
        painter.drawPixmap(0, 0, pixmap_);
    }
}
