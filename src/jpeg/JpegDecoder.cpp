#include "jpeg/JpegDecoder.h"

#include "jpeg/EJPEGException.h"
#include "jpeg/JpegMessage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstring>

#include <jpeglib.h>

namespace {

// Why decoding stopped. Everything here is plain data: it is filled in by the library's
// callbacks just before they longjmp, and turned into a message only after the jump.
enum class Stop { LibraryMessage, ColourSpace, TooLarge, TooManyScans, TooMuchScanning };

struct Failure {
    Stop stop;
    const char* format;           // the library's message template
    int numbers[8];               // its integer parameters
    char text[JMSG_STR_PARM_MAX]; // its string parameter
};

struct ErrorManager {
    jpeg_error_mgr pub; // first, so that cinfo->err points at the whole struct
    std::jmp_buf jump;
    Failure failure;
};

// The whole decoder state, free of C++ objects with destructors so that a longjmp
// may cross any of it.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
};

ErrorManager& ErrorsOf(j_common_ptr cinfo) {
    return *reinterpret_cast<ErrorManager*>(cinfo->err);
}

[[noreturn]] void StopDecoding(j_common_ptr cinfo, Stop why) {
    ErrorsOf(cinfo).failure.stop = why;
    std::longjmp(ErrorsOf(cinfo).jump, 1);
}

// Keeps the template and the parameters of the message the library has just raised, as its
// own format_message would pick them.
[[noreturn]] void StopWithLibraryMessage(j_common_ptr cinfo) {
    ErrorManager& err = ErrorsOf(cinfo);
    const jpeg_error_mgr& e = err.pub;
    Failure& f = err.failure;
    const int code = e.msg_code;
    f.format = nullptr;
    if (code > 0 && code <= e.last_jpeg_message)
        f.format = e.jpeg_message_table[code];
    else if (e.addon_message_table != nullptr && code >= e.first_addon_message &&
             code <= e.last_addon_message)
        f.format = e.addon_message_table[code - e.first_addon_message];
    std::memcpy(f.numbers, e.msg_parm.i, sizeof f.numbers);
    std::memcpy(f.text, e.msg_parm.s, sizeof f.text);
    f.text[sizeof f.text - 1] = '\0';
    if (f.format == nullptr) { // "Bogus message code %d"
        f.format = e.jpeg_message_table[0];
        f.numbers[0] = code;
    }
    StopDecoding(cinfo, Stop::LibraryMessage);
}

void ErrorExit(j_common_ptr cinfo) {
    StopWithLibraryMessage(cinfo);
}

// Level -1 is a warning: damaged data the library could step over. The first one ends
// decoding, so a damaged picture is never shown. Trace messages (levels 0 and up) are dropped.
void EmitMessage(j_common_ptr cinfo, int msgLevel) {
    if (msgLevel < 0)
        StopWithLibraryMessage(cinfo);
}

void OutputMessage(j_common_ptr) {}

// Called while the input is absorbed, at least once per scan after its SOS marker is read:
// refuses the scan past the limit before the library spends time on it.
void MonitorProgress(j_common_ptr cinfo) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kJpegMaxScans)
        StopDecoding(cinfo, Stop::TooManyScans);
    if (qint64(d->input_scan_number) * d->image_width * d->image_height > kJpegMaxScanPixels)
        StopDecoding(cinfo, Stop::TooMuchScanning);
}

J_DCT_METHOD DctMethodFor(TJPEGDCTMethod method) {
    switch (method) {
    case TJPEGDCTMethod::IFast:
        return JDCT_IFAST;
    case TJPEGDCTMethod::Float:
        return JDCT_FLOAT;
    case TJPEGDCTMethod::Integ:
        break;
    }
    return JDCT_ISLOW;
}

J_DITHER_MODE DitherModeFor(TJPEGDither dither) {
    switch (dither) {
    case TJPEGDither::None:
        return JDITHER_NONE;
    case TJPEGDither::Ordered:
        return JDITHER_ORDERED;
    case TJPEGDither::FS:
        break;
    }
    return JDITHER_FS;
}

// The two stages below are the only places a longjmp lands. Neither holds an object with a
// destructor, and neither uses a local variable after the jump; on false, d.err.failure says
// why. The caller destroys the decompressor on every path.

// Creates the decompressor, reads the header, checks the picture against the limits and sets
// the decoding parameters. Nothing large is allocated yet.
bool ReadHeader(Decoder& d, const unsigned char* data, unsigned long size,
                const TJPEGSettings& settings) {
    if (setjmp(d.err.jump) != 0)
        return false;
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = kJpegMaxMemory;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, data, size);
    jpeg_read_header(&d.cinfo, TRUE);

    switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
        break;
    default: // CMYK, YCCK, or a component count the picture cannot show
        StopDecoding(reinterpret_cast<j_common_ptr>(&d.cinfo), Stop::ColourSpace);
    }

    d.cinfo.quantize_colors = TRUE;
    d.cinfo.desired_number_of_colors = static_cast<int>(settings.NumOfColors);
    d.cinfo.dct_method = DctMethodFor(settings.DCTMethod);
    d.cinfo.dither_mode = DitherModeFor(settings.Dither);
    d.cinfo.two_pass_quantize = settings.OnePass ? FALSE : TRUE;
    if (settings.GrayScale)
        d.cinfo.out_color_space = JCS_GRAYSCALE;
    if (settings.NoSmooth)
        d.cinfo.do_fancy_upsampling = FALSE;
    if (settings.FastProcessing) {
        d.cinfo.two_pass_quantize = FALSE;
        d.cinfo.dither_mode = JDITHER_ORDERED;
        d.cinfo.dct_method = JDCT_FASTEST;
        d.cinfo.do_fancy_upsampling = FALSE;
    }
    jpeg_calc_output_dimensions(&d.cinfo);
    if (static_cast<qint64>(d.cinfo.output_width) * d.cinfo.output_height > kJpegMaxPixels)
        StopDecoding(reinterpret_cast<j_common_ptr>(&d.cinfo), Stop::TooLarge);
    return true;
}

// Decodes every row into the caller's buffer and copies out the colour map.
bool Decompress(Decoder& d, uchar* bits, qsizetype bytesPerLine, QRgb (&palette)[256]) {
    if (setjmp(d.err.jump) != 0)
        return false;
    jpeg_start_decompress(&d.cinfo); // two-pass: the first pass reads the whole file here
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW rows[8];
        const JDIMENSION count =
            std::min<JDIMENSION>({d.cinfo.output_height - d.cinfo.output_scanline, 8,
                                  static_cast<JDIMENSION>(d.cinfo.rec_outbuf_height)});
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = bits + (d.cinfo.output_scanline + i) * bytesPerLine;
        jpeg_read_scanlines(&d.cinfo, rows, count);
    }
    // The colour map lives in the library's image pool, which finishing frees.
    const int colours = std::min(d.cinfo.actual_number_of_colors, 256);
    const bool grey = d.cinfo.out_color_components == 1;
    for (int i = 0; i < 256; ++i) {
        if (i >= colours) {
            palette[i] = qRgb(0, 0, 0);
        } else if (grey) {
            const int v = d.cinfo.colormap[0][i];
            palette[i] = qRgb(v, v, v);
        } else {
            palette[i] =
                qRgb(d.cinfo.colormap[0][i], d.cinfo.colormap[1][i], d.cinfo.colormap[2][i]);
        }
    }
    jpeg_finish_decompress(&d.cinfo); // reads on to the end-of-image marker
    return true;
}

QString MessageFor(const Decoder& d) {
    const Failure& f = d.err.failure;
    switch (f.stop) {
    case Stop::ColourSpace:
        return QStringLiteral("BMP output must be grayscale or RGB");
    case Stop::TooLarge:
        return QStringLiteral("Picture too large: %1 x %2 pixels exceed the limit of %3 pixels")
            .arg(d.cinfo.output_width)
            .arg(d.cinfo.output_height)
            .arg(kJpegMaxPixels);
    case Stop::TooManyScans:
        return QStringLiteral("Progressive JPEG file has more than %1 scans").arg(kJpegMaxScans);
    case Stop::TooMuchScanning:
        return QStringLiteral("Progressive JPEG file has too many scans for a picture of %1 x %2 "
                              "pixels")
            .arg(d.cinfo.image_width)
            .arg(d.cinfo.image_height);
    case Stop::LibraryMessage:
        break;
    }
    return FormatJpegMessage(f.format, f.numbers, f.text);
}

// Destroys the decompressor however DecodeJpeg is left; safe on a half-created one.
class DecoderGuard {
public:
    explicit DecoderGuard(Decoder& d) : d_(d) {}
    ~DecoderGuard() { jpeg_destroy_decompress(&d_.cinfo); }
    DecoderGuard(const DecoderGuard&) = delete;
    DecoderGuard& operator=(const DecoderGuard&) = delete;

private:
    Decoder& d_;
};

} // namespace

QImage DecodeJpeg(QByteArrayView bytes, const TJPEGSettings& settings) {
    Decoder d;
    std::memset(&d, 0, sizeof d);
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = ErrorExit;
    d.err.pub.emit_message = EmitMessage;
    d.err.pub.output_message = OutputMessage;
    d.err.pub.trace_level = 0;
    d.progress.progress_monitor = MonitorProgress;
    DecoderGuard guard(d);

    if (!ReadHeader(d, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned long>(bytes.size()), settings))
        throw EJPEGException(MessageFor(d));

    QImage picture(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height),
                   QImage::Format_Indexed8);
    if (picture.isNull())
        throw EJPEGException(QStringLiteral("Not enough memory for a %1 x %2 picture")
                                 .arg(d.cinfo.output_width)
                                 .arg(d.cinfo.output_height));
    QRgb palette[256];
    if (!Decompress(d, picture.bits(), picture.bytesPerLine(), palette))
        throw EJPEGException(MessageFor(d));
    picture.setColorTable(QList<QRgb>(palette, palette + 256));
    return picture;
}
