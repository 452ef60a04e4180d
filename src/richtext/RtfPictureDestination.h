#pragma once

#include "richtext/RtfControlWords.h"
#include "richtext/RtfSink.h"

#include <QByteArrayView>
#include <optional>

// The \pict destination: the blip's kind, its sizes and its data, as hexadecimal text or
// \bin bytes. What it leaves is a picture the sink can show, or nothing.
class RtfPictureDestination {
public:
    void Begin();
    void Word(const RtfWordUse& use);
    void HexText(QByteArrayView text); // other characters between the digits are skipped
    void Binary(QByteArrayView bytes);
    // The picture read since Begin(), ready for the sink, or none when it cannot be shown.
    std::optional<RtfPicture> Finish();
    // Whether the blip is one the sink decodes (PNG, JPEG), whatever its data.
    bool IsRaster() const { return blip_ == Blip::Png || blip_ == Blip::Jpeg; }

private:
    enum class Blip { None, Png, Jpeg, Wmf, Emf, Dib, WBitmap, Other };

    // Windows metafiles and device-independent bitmaps: the place where a renderer turns
    // them into a picture the sink shows. Until one is hooked in here they are not shown.
    std::optional<RtfPicture> RenderMetafile();

    Blip blip_ = Blip::None;
    RtfPicture picture_;
    int nibble_ = -1; // the first digit of a byte whose second is still to come
};
