#include "base/FileIO.h"

#include "base/Exception.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every path out of ReadWholeFile.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void FailOpen(const FilePath& path) {
    throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path.Text()));
}

} // namespace

QByteArray ReadWholeFile(const FilePath& path) {
    return ReadWholeFile(path, -1);
}

QByteArray ReadWholeFile(const FilePath& path, qint64 maxBytes) {
    const QByteArray& native = path.Native();
    // O_NONBLOCK: a FIFO without a writer must not hang the open.
    FileDescriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        FailOpen(path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        FailOpen(path);
    // Readers share: copies of the program started at once from one folder (a class at its
    // machines) all read the same files. A file another program holds with an exclusive
    // lock is still refused, as is anything that cannot be opened.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
        FailOpen(path);
    const auto tooLarge = [&] {
        return EFileTooLarge(QStringLiteral("File too large: %1 holds more than %2 bytes")
                                 .arg(path.Text())
                                 .arg(maxBytes));
    };
    if (maxBytes >= 0 && st.st_size > maxBytes)
        throw tooLarge();
    QByteArray bytes;
    if (st.st_size > 0)
        bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError(QStringLiteral("Stream read error"));
        }
        bytes.append(buffer, n);
        if (maxBytes >= 0 && bytes.size() > maxBytes) // it grew while we read it
            throw tooLarge();
    }
    return bytes;
}

bool FileExists(const FilePath& path) {
    struct stat st {};
    const QByteArray& native = path.Native();
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0)
        return false;
    return !S_ISDIR(st.st_mode);
}
