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
    // The size a picture without \picwgoal and \pichgoal of its own takes (a shape's), twips.
    void DefaultGoal(int width, int height);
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
    enum class Blip { None, Png, Jpeg, Wmf, Emf, Dib, WBitmap, Pict, Other };

    // Windows metafiles and bitmaps, rendered at the size they are shown at.
    RtfPicture RenderMetafile();

    // What all of one document's metafiles may spend, by the clock, by the player's cost
    // estimate and in decoded bitmap pixels; past it they are frames. The document as a whole
    // must show within 2 s, its text included.
    static constexpr qint64 kDocumentRenderMilliseconds = 1200;
    static constexpr double kDocumentRenderCost = 1200000;
    static constexpr qint64 kDocumentDecodedPixels = 64 * 1024 * 1024;

    Blip blip_ = Blip::None;
    qint64 renderSpentMs_ = 0;
    double renderSpentCost_ = 0;
    qint64 renderSpentDecoded_ = 0;
    RtfPicture picture_;
    int nibble_ = -1; // the first digit of a byte whose second is still to come
};
