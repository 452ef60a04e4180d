// The About box's picture read ahead on a worker thread: whatever happens to the file between
// the start of the read and its use, the result is what reading the file at the moment of use
// gives, picture or failure.

#include "about/PicturePrefetch.h"
#include "JpegFixtures.h"
#include "base/Exception.h"
#include "toolkit/TJPEGImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <typeinfo>

namespace {

// A picture, or the failure's class and message: what a read of the file came to.
struct ReadResult {
    QImage picture;
    std::string failure;
};

ReadResult capture(const std::function<QImage()>& read) {
    ReadResult result;
    try {
        result.picture = read();
    } catch (const Exception& e) {
        result.failure = std::string(typeid(e).name()) + ": " + e.what();
    }
    return result;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(PicturePrefetch, GivesWhatAReadAtTheMomentOfUseGives) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Resource.dat");
    const QByteArray small = CompressPicture({60, 40});
    const QByteArray large = CompressPicture({90, 70});
    TJPEGSettings fewColours;
    fewColours.NumOfColors = TJPEGColors::_16;
    fewColours.OnePass = true;

    struct Case {
        const char* name;
        std::function<void()> before;    // the file as the read ahead finds it
        std::function<void()> inBetween; // what happens to it before the picture is used
        TJPEGSettings settingsAtUse;
    } cases[] = {
        {"unchanged", [&] { writeFile(path, small); }, [] {}, {}},
        {"unchanged, empty", [&] { writeFile(path, {}); }, [] {}, {}},
        {"unchanged, missing", [] {}, [] {}, {}},
        {"unchanged, not a JPEG", [&] { writeFile(path, "BM\x36\x04"); }, [] {}, {}},
        {"unchanged, cut short", [&] { writeFile(path, small.left(small.size() / 2)); }, [] {}, {}},
        {"rewritten", [&] { writeFile(path, small); }, [&] { writeFile(path, large); }, {}},
        {"replaced by a bad one",
         [&] { writeFile(path, small); },
         [&] { writeFile(path, small.left(100)); },
         {}},
        {"removed", [&] { writeFile(path, small); }, [&] { QFile::remove(path); }, {}},
        {"created", [] {}, [&] { writeFile(path, small); }, {}},
        {"replaced by a folder",
         [&] { writeFile(path, small); },
         [&] {
             QFile::remove(path);
             QDir(dir.path()).mkdir("Resource.dat");
         },
         {}},
        {"other settings", [&] { writeFile(path, large); }, [] {}, fewColours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QDir(dir.path()).rmdir("Resource.dat");
        c.before();
        PicturePrefetch::Start(path, TJPEGSettings{});
        // The file changes after it has been read, not while.
        PicturePrefetch::WaitUntilRead();
        c.inBetween();
        const ReadResult got =
            capture([&] { return PicturePrefetch::Read(path, c.settingsAtUse); });
        const ReadResult now =
            capture([&] { return TJPEGImage::ReadPicture(path, c.settingsAtUse); });
        EXPECT_EQ(got.failure, now.failure);
        EXPECT_EQ(got.picture.size(), now.picture.size());
        EXPECT_TRUE(got.picture == now.picture &&
                    got.picture.colorTable() == now.picture.colorTable());
    }
    QDir(dir.path()).rmdir("Resource.dat");
}

TEST(PicturePrefetch, ReadsTheFileItselfWhenNothingWasStartedOrForAnotherFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Resource.dat");
    writeFile(path, CompressPicture({30, 20}));
    writeFile(dir.filePath("other.jpg"), CompressPicture({50, 10}));
    EXPECT_EQ(PicturePrefetch::Read(path, {}).size(), QSize(30, 20));
    PicturePrefetch::Start(dir.filePath("other.jpg"), {});
    EXPECT_EQ(PicturePrefetch::Read(path, {}).size(), QSize(30, 20));
    // The read ahead is used up by the first use.
    PicturePrefetch::Start(path, {});
    EXPECT_EQ(PicturePrefetch::Read(path, {}).size(), QSize(30, 20));
    writeFile(path, CompressPicture({40, 40}));
    EXPECT_EQ(PicturePrefetch::Read(path, {}).size(), QSize(40, 40));
}
