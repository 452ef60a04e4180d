#include "richtext/RtfPictureDestination.h"

#include "richtext/RtfNumbers.h"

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

void RtfPictureDestination::Binary(QByteArrayView bytes) {
    nibble_ = -1;
    picture_.data.append(bytes);
}

std::optional<RtfPicture> RtfPictureDestination::Finish() {
    std::optional<RtfPicture> shown;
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
            shown = RenderMetafile();
            break;
        case Blip::None:
        case Blip::Other:
            break;
        }
    }
    Begin();
    return shown;
}

std::optional<RtfPicture> RtfPictureDestination::RenderMetafile() {
    return std::nullopt;
}
