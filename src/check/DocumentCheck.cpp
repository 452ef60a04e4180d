#include "check/DocumentCheck.h"

#include "base/Exception.h"
#include "base/FileIO.h"
#include "check/CheckBounds.h"
#include "course/FailureText.h"
#include "metafile/MetafileRenderer.h"
#include "richtext/DocumentLoader.h"
#include "richtext/RtfPictureDecoder.h"
#include "richtext/RtfPictureSize.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfTokenizer.h"
#include "richtext/TextDocumentSink.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <numeric>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Ordinal(int n) {
    return QStringLiteral("picture %1").arg(n);
}

// The viewer's sink, which also tells which pictures do not show as they are: the same
// decoder with the same bound on a document's pixels, one picture after another.
class CheckingSink : public TextDocumentSink {
public:
    using TextDocumentSink::TextDocumentSink;
    std::vector<QString> notShown; // one line each

    bool Picture(const RtfPicture& picture, const RtfCharFormat& format) override {
        ++count_;
        const bool raster =
            picture.format == RtfPicture::Format::Png || picture.format == RtfPicture::Format::Jpeg;
        QSize size;
        if (raster) {
            QByteArray data = picture.data;
            QBuffer buffer(&data);
            size = QImageReader(&buffer, picture.format == RtfPicture::Format::Png ? "PNG" : "JPEG")
                       .size();
        }
        const RtfShownPicture shown = decoder_.Decode(picture);
        if (raster && shown.kind == RtfShownPicture::Kind::Frame) {
            notShown.push_back(
                QStringLiteral("%1 (%2 x %3 pixels) passes the document's bound of %4 million "
                               "decoded pixels for all its pictures: it shows as an empty frame")
                    .arg(Ordinal(count_))
                    .arg(size.width())
                    .arg(size.height())
                    .arg(kDocumentMaxPicturePixels / 1000000));
        } else if (raster && shown.kind == RtfShownPicture::Kind::Image) {
            // The size asked for, before it is kept within the largest side shown.
            const qreal w = (picture.goalWidth > 0 ? RtfTwipsToPixels(picture.goalWidth)
                             : picture.width > 0   ? picture.width
                                                   : size.width()) *
                            picture.scaleX / 100.0;
            const qreal h = (picture.goalHeight > 0 ? RtfTwipsToPixels(picture.goalHeight)
                             : picture.height > 0   ? picture.height
                                                    : size.height()) *
                            picture.scaleY / 100.0;
            if (w > kMaxShownPictureSide || h > kMaxShownPictureSide)
                notShown.push_back(QStringLiteral("%1 is to be shown at %2 x %3 pixels, past "
                                                  "%4 a side: it is squeezed to %5 x %6")
                                       .arg(Ordinal(count_))
                                       .arg(qRound(w))
                                       .arg(qRound(h))
                                       .arg(kMaxShownPictureSide)
                                       .arg(qRound(shown.width))
                                       .arg(qRound(shown.height)));
        }
        return Show(shown, format);
    }

private:
    RtfPictureDecoder decoder_;
    int count_ = 0;
};

// What the picture decoders print on their own while a document is read (libpng writes
// "libpng error: Read Error" to standard error itself), kept for that document rather than
// left on the terminal without a file's name.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        file_ = ::memfd_create("labdesk-check-messages", MFD_CLOEXEC);
        if (file_ >= 0)
            saved_ = ::dup(STDERR_FILENO);
        if (saved_ >= 0)
            ::dup2(file_, STDERR_FILENO);
    }
    ~StandardErrorCapture() { Restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // The distinct lines written meanwhile, a few at most.
    std::vector<QString> Take() {
        Restore();
        std::vector<QString> lines;
        if (file_ < 0)
            return lines;
        QByteArray text(4096, Qt::Uninitialized);
        const ssize_t n = ::pread(file_, text.data(), size_t(text.size()), 0);
        text.truncate(n > 0 ? qsizetype(n) : 0);
        for (const QByteArray& line : text.split('\n')) {
            const QString trimmed = QString::fromUtf8(line).trimmed();
            if (!trimmed.isEmpty() && lines.size() < 8 &&
                std::find(lines.begin(), lines.end(), trimmed) == lines.end())
                lines.push_back(trimmed);
        }
        ::close(file_);
        file_ = -1;
        return lines;
    }

private:
    void Restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int file_ = -1;
    int saved_ = -1;
};

// The viewer's RTF attempt: the reader into the document sink, inside one edit block.
void ReadRtf(QByteArrayView bytes, DocumentFile& file) {
    StandardErrorCapture messages;
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    CheckingSink sink(document, cursor, QStringLiteral("MS Sans Serif"));
    RtfReader reader(sink);
    reader.Read(bytes);
    cursor.endEditBlock();
    file.diagnostics = reader.Diagnostics();
    file.eightBitCodePages = reader.EightBitCodePages();
    file.decoderMessages = messages.Take();
    for (QString& line : sink.notShown)
        file.pictures.push_back({{}, std::move(line)});
}

constexpr qint64 kMetafileReplayMs = 2000;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A metafile picture of the document, as its \pict group gives it.
struct MetafilePicture {
    qsizetype offset = 0;
    PictureKind kind = PictureKind::Wmf;
    bool metafile = false; // \wmetafile or \emfblip
    RtfPicture fields;     // the sizes the group gives
    QByteArray data;
    int nibble = -1;

    void Word(const RtfToken& t, RtfTokenizer& tokenizer) {
        const int v = t.hasParam ? int(t.param) : 0;
        if (t.name == "wmetafile") {
            kind = PictureKind::Wmf;
            metafile = true;
        } else if (t.name == "emfblip") {
            kind = PictureKind::Emf;
            metafile = true;
        } else if (t.name == "picw") {
            fields.width = v;
        } else if (t.name == "pich") {
            fields.height = v;
        } else if (t.name == "picwgoal") {
            fields.goalWidth = v;
        } else if (t.name == "pichgoal") {
            fields.goalHeight = v;
        } else if (t.name == "picscalex") {
            fields.scaleX = v;
        } else if (t.name == "picscaley") {
            fields.scaleY = v;
        } else if (t.name == "bin" && v > 0) {
            nibble = -1;
            data.append(tokenizer.TakeBinary(v));
        }
    }
    void Hex(QByteArrayView text) {
        for (char c : text) {
            const int v = HexValue(c);
            if (v < 0)
                continue;
            if (nibble < 0) {
                nibble = v;
            } else {
                data.append(char(nibble * 16 + v));
                nibble = -1;
            }
        }
    }
    // Why the metafile player does not show the picture whole, or empty when it does.
    // `leftMs` is what remains of the time for playing the document's metafiles; the time
    // this one took is taken from it.
    QString Played(qint64& leftMs) const {
        if (!metafile || data.isEmpty() || leftMs <= 0)
            return {};
        // At the size the viewer renders it: the one the document gives, else the picture's
        // own, kept within the player's bound on pixels.
        QSizeF natural;
        if (fields.width > 0 && fields.height > 0)
            natural = QSizeF(fields.width * 96.0 / 2540, fields.height * 96.0 / 2540);
        else
            natural = MetafileRenderer::NaturalSize(data, kind);
        QSizeF raster = RtfPictureShownSize(fields, natural);
        MetafileLimits limits;
        limits.maxMilliseconds = int(std::min<qint64>(limits.maxMilliseconds, leftMs));
        const double area = raster.width() * raster.height();
        if (area > double(limits.maxPixels))
            raster *= std::sqrt(double(limits.maxPixels) / area);
        const QSize size(std::max(1, int(std::floor(raster.width()))),
                         std::max(1, int(std::floor(raster.height()))));
        QElapsedTimer clock;
        clock.start();
        const MetafileRenderer::Result result = MetafileRenderer(limits).Render(data, kind, size);
        leftMs -= clock.elapsed();
        // A picture the player cannot play at all is told by the reader ("cannot be shown").
        if (result.outcome != MetafileRenderer::Outcome::Stopped)
            return {};
        return QStringLiteral("the metafile player stops this %1 picture at one of its limits "
                              "(records, time, drawing cost): only what it drew until then is "
                              "shown")
            .arg(QLatin1String(kind == PictureKind::Wmf ? "WMF" : "EMF"));
    }
};

// The document's metafile pictures that the player gives up on part-way, played again
// through the player as the viewer plays them. Alternatives the viewer passes over
// (\nonshppict beside a picture it shows) are not played.
std::vector<std::pair<qsizetype, QString>> MetafilesStopped(QByteArrayView bytes, qsizetype start) {
    std::vector<std::pair<qsizetype, QString>> stopped;
    RtfTokenizer tokenizer(bytes.sliced(start));
    int depth = 0;
    int pictDepth = -1; // of the \pict group being read
    int skipDepth = -1; // of a \nonshppict group
    MetafilePicture picture;
    // The check's own time for playing one document's metafiles again. The viewer gives a
    // document's metafiles less and shows the rest as frames, which the reader tells.
    qint64 leftMs = kMetafileReplayMs;
    for (;;) {
        const RtfToken t = tokenizer.Next();
        switch (t.kind) {
        case RtfToken::Kind::End:
            return stopped;
        case RtfToken::Kind::GroupOpen:
            ++depth;
            break;
        case RtfToken::Kind::GroupClose:
            if (depth == pictDepth) {
                pictDepth = -1;
                QString why = picture.Played(leftMs);
                if (!why.isEmpty())
                    stopped.emplace_back(picture.offset, std::move(why));
            }
            if (depth == skipDepth)
                skipDepth = -1;
            if (--depth <= 0)
                return stopped;
            break;
        case RtfToken::Kind::Word:
            if (pictDepth >= 0 && depth == pictDepth) {
                picture.Word(t, tokenizer);
            } else if (t.name == "bin" && t.hasParam && t.param > 0) {
                tokenizer.TakeBinary(t.param);
            } else if (pictDepth < 0 && t.name == "nonshppict" && skipDepth < 0) {
                skipDepth = depth;
            } else if (pictDepth < 0 && skipDepth < 0 && t.name == "pict") {
                pictDepth = depth;
                picture = MetafilePicture{};
                picture.offset = start + t.offset;
            }
            break;
        case RtfToken::Kind::Text:
            if (pictDepth >= 0 && depth == pictDepth)
                picture.Hex(t.name);
            break;
        case RtfToken::Kind::Symbol:
        case RtfToken::Kind::Hex:
            break;
        }
    }
}

bool StartsWith(QByteArrayView bytes, QByteArrayView prefix) {
    return bytes.size() >= prefix.size() && bytes.first(prefix.size()) == prefix;
}

} // namespace

bool LooksLikeUtf8(QByteArrayView bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && bytes.isValidUtf8();
}

bool LooksLikeUtf16(QByteArrayView bytes) {
    // Judged by the start: a NUL as every other byte, the other bytes not NUL.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (n < 4)
        return false;
    qsizetype nulEven = 0, nulOdd = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (bytes[i] == 0)
            ++(i % 2 ? nulOdd : nulEven);
    const qsizetype pairs = n / 2;
    return (nulOdd * 10 >= pairs * 9 && nulEven == 0) || (nulEven * 10 >= pairs * 9 && nulOdd == 0);
}

TextEncoding EncodingByMark(QByteArrayView bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        return TextEncoding::Utf8Bom;
    if (StartsWith(bytes, "\xFF\xFE"))
        return TextEncoding::Utf16Le;
    if (StartsWith(bytes, "\xFE\xFF"))
        return TextEncoding::Utf16Be;
    return TextEncoding::Cp1251;
}

const char* OtherFormatOf(QByteArrayView bytes) {
    if (StartsWith(bytes, "PK\x03\x04")) {
        const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 4096));
        if (head.indexOf("application/vnd.oasis.opendocument") >= 0)
            return "an OpenDocument file (.odt)";
        if (head.indexOf("word/") >= 0 || head.indexOf("[Content_Types].xml") >= 0)
            return "a Word document (.docx)";
        return "a ZIP archive";
    }
    if (StartsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return "a Word 97-2003 document (.doc)";
    if (StartsWith(bytes, "%PDF-"))
        return "a PDF document";
    if (StartsWith(bytes, "\xFF\xD8\xFF"))
        return "a JPEG picture";
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return "a PNG picture";
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
        return "a GIF picture";
    return nullptr;
}

qsizetype TextAfterRtfEnd(QByteArrayView bytes, qsizetype start) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qint64 depth = 0;
    qsizetype i = start;
    while (i < size) {
        const char c = data[i];
        if (c == '{') {
            ++depth;
            ++i;
        } else if (c == '}') {
            ++i;
            if (--depth == 0)
                break;
        } else if (c == '\\' && i + 1 < size) {
            // A control word ("\bin" followed by that many bytes of data), or a symbol.
            qsizetype j = i + 1;
            while (j < size && std::isalpha(static_cast<unsigned char>(data[j])))
                ++j;
            if (j == i + 1) {
                i += 2;
                continue;
            }
            const QByteArrayView word = bytes.sliced(i + 1, j - i - 1);
            const qsizetype digits = j;
            if (j < size && data[j] == '-')
                ++j;
            while (j < size && std::isdigit(static_cast<unsigned char>(data[j])))
                ++j;
            // Saturated as the reader's tokenizer saturates it.
            bool fits = false;
            qint64 param = bytes.sliced(digits, j - digits).toLongLong(&fits);
            if (!fits && j > digits)
                param = data[digits] == '-' ? 0 : INT32_MAX;
            param = std::min<qint64>(param, INT32_MAX);
            if (j < size && data[j] == ' ')
                ++j;
            if (word == "bin" && param > 0)
                j += std::min<qint64>(param, size - j);
            i = j;
        } else {
            ++i;
        }
    }
    if (depth != 0)
        return -1;
    for (; i < size; ++i) {
        const char c = data[i];
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0' && c != '\x1A')
            return i;
    }
    return -1;
}

std::vector<FilePlace> PlacesOf(QByteArrayView bytes, const std::vector<qsizetype>& offsets) {
    std::vector<size_t> order(offsets.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return offsets[a] < offsets[b]; });
    std::vector<FilePlace> places(offsets.size());
    const char* data = bytes.data();
    qsizetype at = 0, lineStart = 0;
    int line = 1;
    for (size_t k : order) {
        const qsizetype target = std::clamp<qsizetype>(offsets[k], 0, bytes.size());
        while (at < target) {
            const char c = data[at];
            if (c == '\n' || (c == '\r' && (at + 1 >= bytes.size() || data[at + 1] != '\n'))) {
                ++line;
                lineStart = at + 1;
            }
            ++at;
        }
        places[k] = {line, int(std::min<qsizetype>(target - lineStart + 1, INT_MAX))};
    }
    return places;
}

DocumentStatus WhyNotOpened(const FilePath& path) {
    const QByteArray& native = path.Native();
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return DocumentStatus::Folder;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return DocumentStatus::NotReadable;
    DocumentStatus status = DocumentStatus::NotReadable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
        errno == EWOULDBLOCK)
        status = DocumentStatus::Locked;
    ::close(fd);
    return status;
}

DocumentFile CheckDocumentFile(const FilePath& path, const QString& relativePath) {
    DocumentFile file;
    file.path = relativePath;
    struct stat st {};
    if (::stat(path.Native().constData(), &st) == 0) {
        file.bytes = st.st_size;
        file.mode = st.st_mode & 07777;
    }
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, CheckBounds::kDocumentBytes);
    } catch (const EFileTooLarge& e) {
        file.status = DocumentStatus::TooLarge;
        file.failure = FailureText(e.Message());
        return file;
    } catch (const EFOpenError& e) {
        file.status = WhyNotOpened(path);
        file.failure = FailureText(e.Message());
        return file;
    } catch (const EReadError&) {
        // The viewer reports a read that fails part-way as a failed load.
        file.status = DocumentStatus::NotReadable;
        file.failure = FailureText(QStringLiteral("Failed to Load Stream"));
        return file;
    }
    file.bytes = bytes.size();
    QElapsedTimer clock;
    clock.start();
    const qsizetype rtf = RtfStart(bytes);
    if (rtf >= 0) {
        try {
            ReadRtf(bytes, file);
            file.status = DocumentStatus::Rtf;
            file.loadMs = clock.elapsed();
            const auto stopped = MetafilesStopped(bytes, rtf);
            std::vector<qsizetype> offsets;
            for (const auto& [offset, why] : stopped)
                offsets.push_back(offset);
            for (const RtfDiagnostic& d : file.diagnostics)
                offsets.push_back(d.offset);
            const qsizetype after = TextAfterRtfEnd(bytes, rtf);
            if (after >= 0)
                offsets.push_back(after);
            std::vector<FilePlace> places = PlacesOf(bytes, offsets);
            if (after >= 0) {
                file.textAfterEnd = places.back();
                places.pop_back();
            }
            for (size_t i = 0; i < stopped.size(); ++i)
                file.pictures.push_back({places[i], stopped[i].second});
            places.erase(places.begin(), places.begin() + qsizetype(stopped.size()));
            file.diagnosticPlaces = std::move(places);
            return file;
        } catch (const std::bad_alloc&) {
            // The viewer goes on to show the bytes as plain text.
            file.diagnostics.clear();
            file.eightBitCodePages.clear();
            file.pictures.clear();
        }
    }
    file.status = DocumentStatus::PlainText;
    try {
        LoadDocumentBytes(bytes, QFont(QStringLiteral("MS Sans Serif")));
        file.loadMs = clock.elapsed();
    } catch (const std::bad_alloc&) {
    } catch (const Exception&) {
    }
    file.encoding = EncodingByMark(bytes);
    if (file.encoding == TextEncoding::Utf16Le || file.encoding == TextEncoding::Utf16Be) {
        // RTF saved as UTF-16 is not RTF to the viewer: "{\rtf" must be its first bytes.
        QString start;
        for (qsizetype i = 2; i + 1 < std::min<qsizetype>(bytes.size(), 12); i += 2)
            start += QChar(file.encoding == TextEncoding::Utf16Le
                               ? char16_t(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8)
                               : char16_t(uchar(bytes[i]) << 8 | uchar(bytes[i + 1])));
        file.utf16Rtf = start.startsWith(QLatin1String("{\\rtf"));
    }
    if (file.encoding == TextEncoding::Cp1251) {
        file.otherFormat = OtherFormatOf(bytes);
        file.looksLikeUtf16 = !file.otherFormat && LooksLikeUtf16(bytes);
        file.looksLikeUtf8 = !file.otherFormat && LooksLikeUtf8(bytes);
    }
    return file;
}
