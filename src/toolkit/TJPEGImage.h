#pragma once

#include "base/FilePath.h"
#include "jpeg/JpegDecoder.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

// The picture control: shows a JPEG file decoded into a 256-colour picture. Setting FileName
// reads and decodes the file at once; the decoding settings (the TJPEGSettings members:
// NumOfColors, DCTMethod, Dither, OnePass, GrayScale, NoSmooth, FastProcessing) take effect
// at the next decode and decode nothing themselves.
class TJPEGImage : public QWidget, public TJPEGSettings {
    Q_OBJECT

public:
    explicit TJPEGImage(QWidget* parent = nullptr);

    // A non-empty name reads the whole file and decodes it before returning. An empty file
    // leaves the control as it is, without a message. A failure (EFOpenError, EReadError,
    // EJPEGException) also leaves the picture as it was. An empty name reads nothing.
    void setFileName(const FilePath& fileName);
    const FilePath& fileName() const { return fileName_; }

    // As setFileName, with read producing the decoded picture (a null one for an empty file)
    // or throwing as setFileName would: the file may have been read and decoded elsewhere.
    void LoadFileWith(const FilePath& fileName, const std::function<QImage()>& read);

    // Reads the whole file and decodes it with the settings; a null picture for an empty
    // file. Throws EFOpenError, EReadError or EJPEGException. Touches no widget, so it may
    // run on any thread.
    static QImage ReadPicture(const FilePath& fileName, const TJPEGSettings& settings);

    // On: the control takes the picture's size, its top-left corner staying where it is.
    void setAutoSize(bool on);
    bool autoSize() const { return autoSize_; }

    // On: the picture is drawn scaled to the whole control; off: at its own size, top-left.
    void setStretch(bool on);
    bool stretch() const { return stretch_; }

    // The decoded picture, null until a decode has succeeded.
    const QImage& picture() const { return picture_; }

    // Per cent of the rows between progress notifications; no progress handler is offered,
    // so it only keeps the layout's value.
    int ProgressStep = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToPicture();

    FilePath fileName_;
    QImage picture_;
    QPixmap pixmap_; // picture_ converted for the screen at the first paint
    bool autoSize_ = false;
    bool stretch_ = false;
};
