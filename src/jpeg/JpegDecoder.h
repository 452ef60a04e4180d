#pragma once

#include <QByteArrayView>
#include <QImage>

// How many colours the decoder quantises a picture to.
enum class TJPEGColors { _8 = 8, _16 = 16, _32 = 32, _64 = 64, _128 = 128, _256 = 256 };

// The inverse DCT: accurate integer, fast integer or floating point.
enum class TJPEGDCTMethod { Integ, IFast, Float };

// How the quantiser spreads the error of each pixel.
enum class TJPEGDither { None, Ordered, FS };

// The decoding settings of the picture control. The defaults are the ones the program
// uses: 256 colours, two-pass quantisation with Floyd-Steinberg dithering, the accurate
// integer DCT, fancy upsampling and block smoothing on, colour output for colour files.
struct TJPEGSettings {
    TJPEGColors NumOfColors = TJPEGColors::_256;
    TJPEGDCTMethod DCTMethod = TJPEGDCTMethod::Integ;
    TJPEGDither Dither = TJPEGDither::FS;
    // The library's quick settings: fast DCT, ordered dither, one pass, no fancy upsampling;
    // these override DCTMethod, Dither, OnePass and NoSmooth.
    bool FastProcessing = false;
    bool GrayScale = false; // decode a colour file to grey levels
    bool NoSmooth = false;  // plain replication instead of fancy upsampling
    bool OnePass = false;   // a fixed colour cube instead of a palette chosen from the picture
};

// Limits that keep a hostile picture from exhausting the machine. Two-pass quantisation
// holds the whole picture (3 bytes a pixel) and a progressive file its coefficients
// (up to 6 bytes a pixel) while decoding; at the pixel bound that is about 1.1 GB, so a
// picture of up to 120 megapixels decodes within 1.5 GiB together with its result.
// Each side is also limited to 65500 pixels by the library itself.
inline constexpr qint64 kJpegMaxPixels = 120'000'000;
// A progressive file may hold at most this many scans; each one revisits every block.
inline constexpr int kJpegMaxScans = 1000;
// And all its scans together may visit at most this many pixels: 50 passes over a picture
// at the pixel bound, a couple of seconds. A small file of a thousand scans over a large
// picture would otherwise stall start-up for most of a minute.
inline constexpr qint64 kJpegMaxScanPixels = 6'000'000'000;
// The library's own memory limit, in bytes: a backstop. The heaviest picture within the pixel
// bound (progressive, 4:4:4, two-pass) needs about 1.08e9 of it; the result and the file's
// bytes come on top.
inline constexpr long kJpegMaxMemory = 1'200'000'000;
// The largest picture file read at all: its bytes are held in memory while it decodes, so
// together with the above the peak stays under 1.5 GiB. Pictures within the pixel bound
// are far smaller, even at the highest quality.
inline constexpr qint64 kJpegMaxFileBytes = 256LL << 20;

// Decodes a whole JPEG file held in memory into an 8-bit indexed picture with a 256-entry
// colour table: the entries the quantiser chose, the rest black. Refuses files that are not
// grey-scale or colour, larger than kJpegMaxPixels, or with more than kJpegMaxScans scans
// or kJpegMaxScanPixels of scanning.
// The first warning ends decoding as an error does. Throws EJPEGException.
QImage DecodeJpeg(QByteArrayView bytes, const TJPEGSettings& settings = {});
