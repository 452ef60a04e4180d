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

// Limits that keep a hostile picture from exhausting the machine or holding up the start:
// the main window waits for the About box's picture, and must come within 2 s. Decoding
// costs about 17 ns a pixel (two-pass quantisation, dithering) plus about 33 ns a byte of
// compressed data (measured in CPU time with bench/jpeg: 120 megapixels of flat progressive
// 4:4:4 colour 2.1 s, 100 of a baseline photograph 1.7 s, 30 of a busy progressive 4:4:4
// photograph at quality 95, 26 MB, 1.4 s). At the pixel and file bounds below that is about
// 1.3 s. Two-pass quantisation holds the whole picture (3 bytes a pixel) and a progressive
// file its coefficients (up to 6 bytes a pixel): about 300 MB at the pixel bound. Each side
// is also limited to 65500 pixels by the library itself.
inline constexpr qint64 kJpegMaxPixels = 32'000'000;
// A progressive file may hold at most this many scans; each one revisits every block.
inline constexpr int kJpegMaxScans = 1000;
// And all its scans together may visit at most this many pixels: 50 passes over a picture
// at the pixel bound. A small file of a thousand scans over a large picture would otherwise
// stall start-up for most of a minute.
inline constexpr qint64 kJpegMaxScanPixels = 1'600'000'000;
// The library's own memory limit, in bytes: a backstop. The heaviest picture within the pixel
// bound (progressive, 4:4:4, two-pass) needs about 0.29e9 of it; the result and the file's
// bytes come on top.
inline constexpr long kJpegMaxMemory = 400'000'000;
// The largest picture file read at all: its compressed data is what costs beyond the
// pixels (a busy progressive photograph of 30 megapixels at quality 95 takes 26 MB).
inline constexpr qint64 kJpegMaxFileBytes = 24LL << 20;

// Decodes a whole JPEG file held in memory into an 8-bit indexed picture with a 256-entry
// colour table: the entries the quantiser chose, the rest black. Refuses files that are not
// grey-scale or colour, larger than kJpegMaxPixels, or with more than kJpegMaxScans scans
// or kJpegMaxScanPixels of scanning.
// The first warning ends decoding as an error does. Throws EJPEGException.
QImage DecodeJpeg(QByteArrayView bytes, const TJPEGSettings& settings = {});
