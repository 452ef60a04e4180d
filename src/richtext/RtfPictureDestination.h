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
    // The picture read since Begin(), ready for the sink, or none when it holds no data.
    // Metafiles and bitmaps arrive rendered (Format::Image); what cannot be rendered, or is
    // of a kind not shown here, arrives as a Frame of its size.
    std::optional<RtfPicture> Finish();

    // The empty frame that stands for a picture the sink could not show.
    static RtfPicture FrameOf(const RtfPicture& picture);

private:
    enum class Blip { None, Png, Jpeg, Wmf, Emf, Dib, WBitmap, Other };

    // Windows metafiles and bitmaps, rendered at the size they are shown at.
    RtfPicture RenderMetafile();

    // The time all of one document's metafiles may take to render; past it they are frames.
    static constexpr qint64 kDocumentRenderMilliseconds = 3000;

    Blip blip_ = Blip::None;
    qint64 renderSpentMs_ = 0;
    RtfPicture picture_;
    int nibble_ = -1; // the first digit of a byte whose second is still to come
};
