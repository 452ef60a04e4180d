#include "richtext/RtfPictureDestination.h"

#include "metafile/MetafileRenderer.h"
#include "richtext/RtfCodePage.h"
#include "richtext/RtfNumbers.h"
#include "richtext/RtfPictureSize.h"

#include <QElapsedTimer>
#include <cmath>

namespace {

// -1 for a character that is no hexadecimal digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = char(c | 0x20);
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// A metafile's 8-bit text, in the code page of its font's charset.
QString DecodeMetafileText(QByteArrayView bytes, int charset) {
    int codePage = CodePageForCharset(charset);
    if (codePage == 0)
        codePage = 1252;
    QString text;
    if (IsDoubleByteCodePage(codePage))
        AppendDoubleByte(text, bytes, codePage);
    else
        AppendSingleByte(text, bytes, codePage);
    return text;
}

// \picw and \pich in pixels: hundredths of a millimetre for metafiles, pixels otherwise.
QSizeF GivenSize(const RtfPicture& p, bool metafile) {
    if (p.width <= 0 || p.height <= 0)
        return {};
    return metafile ? QSizeF(p.width * 96.0 / 2540, p.height * 96.0 / 2540)
                    : QSizeF(p.width, p.height);
}

} // namespace

void RtfPictureDestination::Begin() {
    blip_ = Blip::None;
    picture_ = RtfPicture{};
    nibble_ = -1;
}

void RtfPictureDestination::Word(const RtfWordUse& use) {
    switch (use.word) {
    case RtfWord::PngBlip:
        blip_ = Blip::Png;
        break;
    case RtfWord::JpegBlip:
        blip_ = Blip::Jpeg;
        break;
    case RtfWord::WmfBlip:
        blip_ = Blip::Wmf;
        break;
    case RtfWord::EmfBlip:
        blip_ = Blip::Emf;
        break;
    case RtfWord::DibBlip:
        blip_ = Blip::Dib;
        break;
    case RtfWord::WBitmapBlip:
        blip_ = Blip::WBitmap;
        break;
    case RtfWord::MacPictBlip:
        blip_ = Blip::Pict;
        break;
    case RtfWord::OtherBlip:
        blip_ = Blip::Other;
        break;
    case RtfWord::PicWidth:
        picture_.width = RtfClamp(use.param, 0, 1 << 20);
        break;
    case RtfWord::PicHeight:
        picture_.height = RtfClamp(use.param, 0, 1 << 20);
        break;
    case RtfWord::PicGoalWidth:
        picture_.goalWidth = RtfClamp(use.param, 0, 1 << 20);
        break;
    case RtfWord::PicGoalHeight:
        picture_.goalHeight = RtfClamp(use.param, 0, 1 << 20);
        break;
    case RtfWord::PicScaleX:
        picture_.scaleX = RtfClamp(use.param, 1, 10000);
        break;
    case RtfWord::PicScaleY:
        picture_.scaleY = RtfClamp(use.param, 1, 10000);
        break;
    case RtfWord::BitmapBitsPerPixel:
        picture_.bitsPerPixel = RtfClamp(use.param, 0, 64);
        break;
    case RtfWord::BitmapPlanes:
        picture_.planes = RtfClamp(use.param, 0, 64);
        break;
    case RtfWord::BitmapWidthBytes:
        picture_.widthBytes = RtfClamp(use.param, 0, 1 << 20);
        break;
    default:
        break;
    }
}

void RtfPictureDestination::HexText(QByteArrayView text) {
    QByteArray& data = picture_.data;
    for (char c : text) {
        const int v = HexValue(c);
        if (v < 0)
            continue;
        if (nibble_ < 0) {
            nibble_ = v;
        } else {
            data.append(char(nibble_ * 16 + v));
            nibble_ = -1;
        }
    }
}

void RtfPictureDestination::DefaultGoal(int width, int height) {
    if (width > 0 && height > 0) {
        picture_.goalWidth = std::min(width, 1 << 20);
        picture_.goalHeight = std::min(height, 1 << 20);
    }
}

void RtfPictureDestination::Binary(QByteArrayView bytes) {
    nibble_ = -1;
    picture_.data.append(bytes);
}

namespace {

// A Windows metafile: the placeable header's key, or the standard header (type 1 or 2, nine
// words long, version 1 or 3).
bool LooksLikeWmf(QByteArrayView data) {
    if (data.startsWith("\xD7\xCD\xC6\x9A"))
        return true;
    if (data.size() < 6)
        return false;
    const auto b = [&](int i) { return static_cast<unsigned char>(data[i]); };
    return (b(0) == 1 || b(0) == 2) && b(1) == 0 && b(2) == 9 && b(3) == 0 && b(4) == 0 &&
           (b(5) == 1 || b(5) == 3);
}

} // namespace

std::optional<RtfPicture> RtfPictureDestination::Finish() {
    std::optional<RtfPicture> shown;
    // Some writers label a Windows metafile \emfblip; an EMF starts with a record of type 1
    // and 88 or more bytes, never as a WMF header does.
    if (blip_ == Blip::Emf && LooksLikeWmf(picture_.data))
        blip_ = Blip::Wmf;
    if (!picture_.data.isEmpty()) {
        switch (blip_) {
        case Blip::Png:
            picture_.format = RtfPicture::Format::Png;
            shown = std::move(picture_);
            break;
        case Blip::Jpeg:
            picture_.format = RtfPicture::Format::Jpeg;
            shown = std::move(picture_);
            break;
        case Blip::Wmf:
        case Blip::Emf:
        case Blip::Dib:
        case Blip::WBitmap:
        case Blip::Pict:
            shown = RenderMetafile();
            break;
        case Blip::None:
        case Blip::Other:
            shown = FrameOf(picture_);
            break;
        }
    }
    Begin();
    return shown;
}

RtfPicture RtfPictureDestination::FrameOf(const RtfPicture& picture) {
    RtfPicture frame;
    frame.format = RtfPicture::Format::Frame;
    frame.goalWidth = picture.goalWidth;
    frame.goalHeight = picture.goalHeight;
    frame.scaleX = picture.scaleX;
    frame.scaleY = picture.scaleY;
    frame.shown = picture.shown.isEmpty() ? RtfPictureShownSize(picture, GivenSize(picture, false))
                                          : picture.shown;
    return frame;
}

RtfPicture RtfPictureDestination::RenderMetafile() {
    const bool metafile = blip_ == Blip::Wmf || blip_ == Blip::Emf;
    const PictureKind kind = blip_ == Blip::Wmf    ? PictureKind::Wmf
                             : blip_ == Blip::Emf  ? PictureKind::Emf
                             : blip_ == Blip::Dib  ? PictureKind::Dib
                             : blip_ == Blip::Pict ? PictureKind::Pict
                                                   : PictureKind::DeviceBitmap;
    DeviceBitmapInfo bitmap;
    bitmap.width = picture_.width;
    bitmap.height = picture_.height;
    bitmap.widthBytes = picture_.widthBytes;
    bitmap.bitsPerPixel = picture_.bitsPerPixel;
    bitmap.planes = picture_.planes;

    // The size the document gives, else the one the picture gives itself.
    QSizeF natural = GivenSize(picture_, metafile);
    if (natural.isEmpty())
        natural = MetafileRenderer::NaturalSize(picture_.data, kind, bitmap);
    picture_.shown = RtfPictureShownSize(picture_, natural);

    // Rendered at the size shown, or smaller where that would pass the pixel limit; in
    // what is left of the document's time.
    MetafileLimits limits;
    const qint64 left = kDocumentRenderMilliseconds - renderSpentMs_;
    const double costLeft = kDocumentRenderCost - renderSpentCost_;
    if (left <= 0 || costLeft <= 0)
        return FrameOf(picture_);
    limits.maxMilliseconds = int(std::min<qint64>(limits.maxMilliseconds, left));
    limits.maxDrawingCost = std::min(limits.maxDrawingCost, costLeft);
    limits.maxPicturePixelsDecoded =
        std::min(limits.maxPicturePixelsDecoded, kDocumentDecodedPixels - renderSpentDecoded_);
    QSizeF raster = picture_.shown;
    const double area = raster.width() * raster.height();
    if (area > double(limits.maxPixels))
        raster *= std::sqrt(double(limits.maxPixels) / area);
    const QSize size(std::max(1, int(std::floor(raster.width()))),
                     std::max(1, int(std::floor(raster.height()))));
    const MetafileRenderer renderer(limits, DecodeMetafileText);
    QElapsedTimer clock;
    clock.start();
    MetafileRenderer::Result result = renderer.Render(picture_.data, kind, size, bitmap);
    renderSpentMs_ += clock.elapsed();
    renderSpentCost_ += result.cost;
    renderSpentDecoded_ += result.bitmapPixels;
    if (result.image.isNull())
        return FrameOf(picture_);
    RtfPicture rendered = FrameOf(picture_);
    rendered.format = RtfPicture::Format::Image;
    rendered.image = std::move(result.image);
    return rendered;
}
