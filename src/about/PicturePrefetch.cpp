#include "about/PicturePrefetch.h"

#include "course/ProgramFolder.h"
#include "forms/AboutBoxLayout.h"
#include "toolkit/TJPEGImage.h"

#include <exception>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <tuple>

namespace {

// What tells whether a file is still the one that was read: a file rewritten, replaced,
// removed or created since differs in one of these.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp Of(const FilePath& path) {
        FileStamp stamp;
        struct stat st {};
        if (::stat(path.Native().constData(), &st) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.mode = st.st_mode;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
        stamp.changed = st.st_ctim;
        return stamp;
    }
    bool operator==(const FileStamp& o) const {
        const auto key = [](const FileStamp& s) {
            return std::tie(s.exists, s.device, s.inode, s.mode, s.size, s.modified.tv_sec,
                            s.modified.tv_nsec, s.changed.tv_sec, s.changed.tv_nsec);
        };
        return key(*this) == key(o);
    }
};

bool SameSettings(const TJPEGSettings& a, const TJPEGSettings& b) {
    const auto key = [](const TJPEGSettings& s) {
        return std::tie(s.NumOfColors, s.DCTMethod, s.Dither, s.FastProcessing, s.GrayScale,
                        s.NoSmooth, s.OnePass);
    };
    return key(a) == key(b);
}

struct Outcome {
    FileStamp stamp; // taken before the read
    QImage picture;
    std::exception_ptr failure;
};

struct Pending {
    FilePath path;
    TJPEGSettings settings;
    std::future<Outcome> outcome;
};

// Only the user-interface thread touches it. A read never taken is waited for when the
// program ends.
std::optional<Pending>& PendingRead() {
    static std::optional<Pending> value;
    return value;
}

} // namespace

void PicturePrefetch::StartForAboutBox() {
    // The About box's design gives the decoding settings; Read checks them.
    const FilePath path = FindContentPath(QString::fromUtf16(AboutBoxLayout::PictureFile));
    const TJPEGSettings& settings = AboutBoxLayout::JPEGImage1.settings;
    if (PendingRead() && PendingRead()->path == path &&
        SameSettings(PendingRead()->settings, settings))
        return; // already under way since the program started
    Start(path, settings);
}

void PicturePrefetch::Start(const FilePath& path, const TJPEGSettings& settings) {
    PendingRead().reset();
    std::future<Outcome> outcome;
    try {
        outcome = std::async(std::launch::async, [path, settings] {
            Outcome o;
            o.stamp = FileStamp::Of(path);
            try {
                o.picture = TJPEGImage::ReadPicture(path, settings);
            } catch (...) {
                o.failure = std::current_exception();
            }
            return o;
        });
    } catch (const std::system_error&) {
        return; // no thread to be had (memory is short): the About box reads the file itself
    }
    PendingRead().emplace(Pending{path, settings, std::move(outcome)});
}

void PicturePrefetch::WaitUntilRead() {
    if (PendingRead())
        PendingRead()->outcome.wait();
}

QImage PicturePrefetch::Read(const FilePath& path, const TJPEGSettings& settings) {
    std::optional<Pending> taken;
    taken.swap(PendingRead());
    if (taken && taken->path == path && SameSettings(taken->settings, settings)) {
        Outcome outcome = taken->outcome.get();
        if (outcome.stamp == FileStamp::Of(path)) {
            if (outcome.failure)
                std::rethrow_exception(outcome.failure);
            return std::move(outcome.picture);
        }
    }
    taken.reset();
    return TJPEGImage::ReadPicture(path, settings);
}
