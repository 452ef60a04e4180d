#include "check/DocumentCheck.h"

#include "base/Exception.h"
#include "base/FileIO.h"
#include "check/CheckBounds.h"
#include "course/FailureText.h"
#include "richtext/RtfReader.h"
#include "richtext/TextDocumentSink.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The viewer's RTF attempt: the reader into the document sink, inside one edit block.
void ReadRtf(QByteArrayView bytes, DocumentFile& file) {
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    TextDocumentSink sink(document, cursor, QStringLiteral("MS Sans Serif"));
    RtfReader reader(sink);
    reader.Read(bytes);
    cursor.endEditBlock();
    file.diagnostics = reader.Diagnostics();
    file.eightBitCodePages = reader.EightBitCodePages();
}

} // namespace

bool LooksLikeUtf8(QByteArrayView bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && bytes.isValidUtf8();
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
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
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
    if (RtfStart(bytes) >= 0) {
        try {
            ReadRtf(bytes, file);
            file.status = DocumentStatus::Rtf;
            return file;
        } catch (const std::bad_alloc&) {
            // The viewer goes on to show the bytes as plain text.
            file.diagnostics.clear();
            file.eightBitCodePages.clear();
        }
    }
    file.status = DocumentStatus::PlainText;
    file.looksLikeUtf8 = LooksLikeUtf8(bytes);
    return file;
}
