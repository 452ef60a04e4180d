#include "toolkit/TJPEGImage.h"
#include "JpegFixtures.h"
#include "base/Exception.h"
#include "jpeg/EJPEGException.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

// The control as the About box holds it: at (3, 2) in a 338 x 403 panel, with AutoSize and
// Stretch, 333 x 399 until a picture arrives.
class TJPEGImageTest : public testing::Test {
protected:
    void SetUp() override {
        panel_.resize(338, 403);
        image_ = new TJPEGImage(&panel_);
        image_->setGeometry(3, 2, 333, 399);
        image_->setAutoSize(true);
        image_->setStretch(true);
    }

    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir_;
    QWidget panel_;
    TJPEGImage* image_ = nullptr;
};

struct SizeCase {
    const char* name;
    int width;
    int height;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class TJPEGImageAutoSize : public TJPEGImageTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(TJPEGImageAutoSize, TakesThePictureSizeAtItsPlace) {
    const SizeCase& c = GetParam();
    image_->setFileName(file("Resource.dat", CompressPicture({c.width, c.height})));
    EXPECT_EQ(image_->picture().size(), QSize(c.width, c.height));
    EXPECT_EQ(image_->geometry(), QRect(3, 2, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Pictures, TJPEGImageAutoSize,
                         testing::Values(SizeCase{"Small", 200, 150},
                                         SizeCase{"LargerThanThePanel", 500, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TJPEGImageTest, FailedDecodeKeepsThePreviousPicture) {
    image_->setFileName(file("good.jpg", CompressPicture({200, 150})));
    const qint64 before = image_->picture().cacheKey();
    const QString truncated = file("cut.jpg", CompressPicture({120, 90}).left(1500));
    try {
        image_->setFileName(truncated);
        FAIL() << "no failure";
    } catch (const EJPEGException& e) {
        EXPECT_EQ(str(e.Message()), "Premature end of JPEG file");
    }
    EXPECT_EQ(image_->picture().cacheKey(), before);
    EXPECT_EQ(image_->geometry(), QRect(3, 2, 200, 150));
}

TEST_F(TJPEGImageTest, EmptyFileGivesNoPictureAndNoMessage) {
    EXPECT_NO_THROW(image_->setFileName(file("Resource.dat", {})));
    EXPECT_TRUE(image_->picture().isNull());
    EXPECT_EQ(image_->geometry(), QRect(3, 2, 333, 399));
}

TEST_F(TJPEGImageTest, MissingFileCannotBeOpened) {
    const QString path = dir_.filePath("Resource.dat");
    try {
        image_->setFileName(path);
        FAIL() << "no failure";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path);
    }
    EXPECT_TRUE(image_->picture().isNull());
}

TEST_F(TJPEGImageTest, AHugeFileIsRefusedBeforeItIsRead) {
    // A valid picture padded far past any real one: reading it whole would add its size
    // to the decoder's own peak. Sparse, so it costs no disk.
    const QString path = file("Resource.dat", CompressPicture({20, 10}));
    ASSERT_TRUE(QFile::resize(path, kJpegMaxFileBytes + 1));
    try {
        image_->setFileName(path);
        FAIL() << "no failure";
    } catch (const EFileTooLarge& e) {
        EXPECT_EQ(e.Message(), QString("File too large: %1 holds more than %2 bytes")
                                   .arg(path)
                                   .arg(kJpegMaxFileBytes));
    }
    EXPECT_TRUE(image_->picture().isNull());
    ASSERT_TRUE(QFile::resize(path, 2000)); // within the limit, the same file decodes
    EXPECT_NO_THROW(image_->setFileName(path));
    EXPECT_EQ(image_->picture().size(), QSize(20, 10));
}

// Red left half, blue right half; the samples sit well inside each half.
struct PaintCase {
    const char* name;
    bool stretch;
    QPoint sample;
    QRgb expected;
};
void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.name;
}

class TJPEGImagePaint : public TJPEGImageTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(TJPEGImagePaint, DrawsThePicture) {
    const PaintCase& c = GetParam();
    QImage halves(40, 20, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    QPainter(&halves).fillRect(0, 0, 20, 20, Qt::red);
    image_->setAutoSize(false);
    image_->setStretch(c.stretch);
    image_->resize(80, 40);
    image_->setFileName(file("halves.jpg", CompressImage(halves)));
    ASSERT_EQ(image_->size(), QSize(80, 40)) << "AutoSize off keeps the size";

    QPixmap canvas(image_->size());
    canvas.fill(Qt::white);
    image_->render(&canvas);
    const QColor got = canvas.toImage().pixelColor(c.sample);
    const QColor want(c.expected);
    EXPECT_LT(qAbs(got.red() - want.red()) + qAbs(got.green() - want.green()) +
                  qAbs(got.blue() - want.blue()),
              60)
        << got.name().toStdString() << " at " << c.sample.x() << "," << c.sample.y();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TJPEGImagePaint,
    testing::Values(PaintCase{"StretchedLeft", true, {30, 20}, qRgb(255, 0, 0)},
                    PaintCase{"StretchedRight", true, {50, 20}, qRgb(0, 0, 255)},
                    PaintCase{"NaturalRight", false, {30, 10}, qRgb(0, 0, 255)},
                    PaintCase{"NaturalLeavesTheRest", false, {60, 30}, qRgb(255, 255, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
