#include "richtext/DocumentLoader.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileIO.h"
#include "richtext/BlockCuts.h"
#include "richtext/DocumentLimits.h"
#include "richtext/RtfCallQueue.h"
#include "richtext/RtfReader.h"
#include "richtext/TextDocumentSink.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <new>
#include <thread>
#include <vector>

namespace {

std::unique_ptr<QTextDocument> NewDocument() {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    return document;
}

// Past this many lines a plain-text document holds kLinesPerBlock lines in each block, the
// lines within a block ended by line separators (U+2028): it looks the same, line for line,
// while QTextDocument takes several microseconds for each block it inserts (50 MB of text has
// some 700 000 lines).
constexpr qsizetype kOneBlockPerLineLimit = 100000;
constexpr qsizetype kLinesPerBlock = 32;
// From this size on an RTF document is read on a thread of its own while it is built: the
// reading then costs little more than the building, which cannot be shared.
constexpr qsizetype kTwoThreadsFromBytes = 256 * 1024;
// Tab stops every half inch, as in RTF without \deftab.
constexpr qreal kDefaultTabPixels = 48;

// A paragraph separator in text decoded from Unicode ends a line as CR and LF do.
inline bool IsOtherLineBreak(unsigned char) {
    return false;
}
inline bool IsOtherLineBreak(char16_t c) {
    return c == QChar::ParagraphSeparator;
}

// Text with every CR LF, lone CR and lone LF as one line break: a paragraph separator, which
// QTextCursor::insertText turns into a new block, or for long texts a line separator within a
// block. NULs are no text. `toChar` gives the character of each other unit.
template <typename Unit, typename ToChar>
QString PlainLines(const Unit* p, qsizetype size, ToChar toChar) {
    qsizetype lines = 0;
    for (qsizetype i = 0; i < size; ++i)
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == size || p[i + 1] != '\n')) ||
            IsOtherLineBreak(p[i]))
            ++lines;
    const qsizetype perBlock = lines > kOneBlockPerLineLimit ? kLinesPerBlock : 1;

    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype n = 0;
    qsizetype inBlock = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const Unit b = p[i];
        if ((b > '\r' || (b != '\r' && b != '\n' && b != 0)) && !IsOtherLineBreak(b)) {
            out[n++] = toChar(b);
            continue;
        }
        if (b == 0)
            continue;
        if (b == '\r' && i + 1 < size && p[i + 1] == '\n')
            ++i;
        if (++inBlock == perBlock) {
            out[n++] = QChar::ParagraphSeparator;
            inBlock = 0;
        } else {
            out[n++] = QChar::LineSeparator;
        }
    }
    text.truncate(n);
    return text;
}

// A plain-text document's text. A byte-order mark names its encoding (UTF-16 little- or
// big-endian, as Notepad saves "Unicode", or UTF-8); without one it is Windows-1251.
QString PlainText(QByteArrayView bytes) {
    struct Mark {
        const char* bytes;
        QStringConverter::Encoding encoding;
    };
    static constexpr Mark kMarks[] = {{"\xFF\xFE", QStringConverter::Utf16LE},
                                      {"\xFE\xFF", QStringConverter::Utf16BE},
                                      {"\xEF\xBB\xBF", QStringConverter::Utf8}};
    for (const Mark& mark : kMarks) {
        if (!bytes.startsWith(mark.bytes))
            continue;
        QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Stateless |
                                                  QStringConverter::Flag::ConvertInitialBom);
        const QString decoded = decoder.decode(bytes.sliced(qstrlen(mark.bytes)));
        // The characters that would make frames of the document are no text here.
        return PlainLines(reinterpret_cast<const char16_t*>(decoded.constData()), decoded.size(),
                          [](char16_t c) -> char16_t {
                              return c == 0xFDD0 || c == 0xFDD1 ? char16_t(0xFFFD) : c;
                          });
    }
    return PlainLines(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      [](unsigned char b) { return kCp1251[b]; });
}

// Cuts every block longer than kDocumentMaxBlockChars where PlanBlockCuts says: a line end
// becomes a paragraph separator, the same line break; any other cut is a paragraph separator
// that is no line break of the text. The indices of those separators go into `cuts`.
QString CutLongBlocks(const QString& text, std::vector<qsizetype>& cuts) {
    const qsizetype size = text.size();
    const QChar* data = text.constData();
    QString out;
    qsizetype copied = 0; // text[0, copied) is in out
    qsizetype begin = 0;
    while (begin < size) {
        qsizetype end = begin;
        while (end < size && data[end] != QChar::ParagraphSeparator)
            ++end;
        if (end - begin > kDocumentMaxBlockChars) {
            if (out.isEmpty())
                out.reserve(size + size / kDocumentMaxBlockChars + 1);
            for (const BlockCutPoint& cut : PlanBlockCuts(QStringView(data + begin, end - begin))) {
                const qsizetype at = begin + cut.at;
                out.append(data + copied, at - copied);
                if (cut.kind == BlockCutPoint::Kind::Continuation)
                    cuts.push_back(out.size());
                out.append(QChar(QChar::ParagraphSeparator));
                copied = cut.kind == BlockCutPoint::Kind::LineEnd ? at + 1 : at;
            }
        }
        begin = end + 1;
    }
    if (cuts.empty() && out.isEmpty())
        return text;
    out.append(data + copied, size - copied);
    return out;
}

} // namespace

namespace {

// The two attempts; each throws std::bad_alloc when memory runs out.
std::unique_ptr<QTextDocument> ReadRtfDocument(QByteArrayView bytes, const QFont& defaultFont,
                                               DocumentReading reading) {
    auto document = NewDocument();
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    TextDocumentSink sink(*document, cursor, defaultFont.family());
    if (reading == DocumentReading::BySize)
        reading = bytes.size() >= kTwoThreadsFromBytes ? DocumentReading::TwoThreads
                                                       : DocumentReading::OneThread;
    if (reading == DocumentReading::OneThread) {
        RtfReader reader(sink);
        reader.Read(bytes);
    } else {
        // The reader on a thread of its own, the document built here as its calls come.
        RtfCallQueue queue;
        std::thread worker([&queue, bytes] {
            try {
                RtfReader reader(queue);
                reader.Read(bytes);
            } catch (const RtfCallQueue::Cancelled&) {
            } catch (...) {
                queue.Close(std::current_exception());
                return;
            }
            queue.Close();
        });
        try {
            while (queue.ReplayNext(sink)) {
            }
        } catch (...) {
            queue.Cancel();
            worker.join();
            throw;
        }
        worker.join();
    }
    cursor.endEditBlock();
    return document;
}

std::unique_ptr<QTextDocument> ReadPlainTextDocument(QByteArrayView bytes,
                                                     const QFont& defaultFont) {
    auto document = NewDocument();
    document->setDefaultFont(defaultFont);
    QTextOption option = document->defaultTextOption();
    option.setTabStopDistance(kDefaultTabPixels);
    document->setDefaultTextOption(option);
    QTextCharFormat format;
    format.setFont(defaultFont);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.setBlockCharFormat(format);
    std::vector<qsizetype> cuts;
    cursor.insertText(CutLongBlocks(PlainText(bytes), cuts), format);
    // The document starts empty: an index in the text is a position in the document.
    QTextBlockFormat continued;
    continued.setProperty(kCutContinuationProperty, true);
    for (const qsizetype cut : cuts) {
        cursor.setPosition(int(cut + 1));
        cursor.mergeBlockFormat(continued);
    }
    cursor.endEditBlock();
    return document;
}

} // namespace

std::unique_ptr<QTextDocument> LoadDocumentBytes(QByteArrayView bytes, const QFont& defaultFont,
                                                 DocumentReading reading, DocumentFormat* format) {
    if (RtfStart(bytes) >= 0) {
        try {
            auto document = ReadRtfDocument(bytes, defaultFont, reading);
            if (format)
                *format = DocumentFormat::Rtf;
            return document;
        } catch (const std::bad_alloc&) {
            // Go back to the start and try the bytes as plain text.
        }
    }
    try {
        auto document = ReadPlainTextDocument(bytes, defaultFont);
        if (format)
            *format = DocumentFormat::PlainText;
        return document;
    } catch (const std::bad_alloc&) {
    }
    throw EOutOfResources(QStringLiteral("Failed to Load Stream"));
}

std::unique_ptr<QTextDocument> LoadDocument(const FilePath& path, const QFont& defaultFont,
                                            DocumentFormat* format) {
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path, kDocumentMaxBytes);
    } catch (const EReadError&) {
        throw EOutOfResources(QStringLiteral("Failed to Load Stream"));
    }
    return LoadDocumentBytes(bytes, defaultFont, DocumentReading::BySize, format);
}
