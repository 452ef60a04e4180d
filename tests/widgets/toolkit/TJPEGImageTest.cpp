#include "toolkit/TJPEGImage.h"
#include "JpegFixtures.h"
#include "TestFiles.h"
#include "base/Exception.h"
#include "jpeg/EJPEGException.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string Str(const QString& s) {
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
        image_->SetAutoSize(TJPEGImage::AutoSize::On);
        image_->SetStretch(TJPEGImage::Stretch::On);
    }

    QString File(const QString& name, const QByteArray& bytes) {
        return WidgetTest::WriteFile(dir_, name, bytes);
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
    image_->SetFileName(File("Resource.dat", CompressPicture({c.width, c.height})));
    EXPECT_EQ(image_->Picture().size(), QSize(c.width, c.height));
    EXPECT_EQ(image_->geometry(), QRect(3, 2, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Pictures, TJPEGImageAutoSize,
                         testing::Values(SizeCase{"Small", 200, 150},
                                         SizeCase{"LargerThanThePanel", 500, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TJPEGImageTest, FailedDecodeKeepsThePreviousPicture) {
    image_->SetFileName(File("good.jpg", CompressPicture({200, 150})));
    const qint64 before = image_->Picture().cacheKey();
    const QString truncated = File("cut.jpg", CompressPicture({120, 90}).left(1500));
    try {
        image_->SetFileName(truncated);
        FAIL() << "no failure";
    } catch (const EJPEGException& e) {
        EXPECT_EQ(Str(e.Message()), "Premature end of JPEG file");
    }
    EXPECT_EQ(image_->Picture().cacheKey(), before);
    EXPECT_EQ(image_->geometry(), QRect(3, 2, 200, 150));
}

TEST_F(TJPEGImageTest, EmptyFileGivesNoPictureAndNoMessage) {
    EXPECT_NO_THROW(image_->SetFileName(File("Resource.dat", {})));
    EXPECT_TRUE(image_->Picture().isNull());
    EXPECT_EQ(image_->geometry(), QRect(3, 2, 333, 399));
}

TEST_F(TJPEGImageTest, MissingFileCannotBeOpened) {
    const QString path = dir_.filePath("Resource.dat");
    try {
        image_->SetFileName(path);
        FAIL() << "no failure";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + path);
    }
    EXPECT_TRUE(image_->Picture().isNull());
}

TEST_F(TJPEGImageTest, AHugeFileIsRefusedBeforeItIsRead) {
    // A valid picture padded far past any real one: reading it whole would add its size
    // to the decoder's own peak. Sparse, so it costs no disk.
    const QString path = File("Resource.dat", CompressPicture({20, 10}));
    ASSERT_TRUE(QFile::resize(path, kJpegMaxFileBytes + 1));
    try {
        image_->SetFileName(path);
        FAIL() << "no failure";
    } catch (const EFileTooLarge& e) {
        EXPECT_EQ(e.Message(), QString("File too large: %1 holds more than %2 bytes")
                                   .arg(path)
                                   .arg(kJpegMaxFileBytes));
    }
    EXPECT_TRUE(image_->Picture().isNull());
    ASSERT_TRUE(QFile::resize(path, 2000)); // within the limit, the same file decodes
    EXPECT_NO_THROW(image_->SetFileName(path));
    EXPECT_EQ(image_->Picture().size(), QSize(20, 10));
}

// Red left half, blue right half; the samples sit well inside each half.
struct PaintCase {
    const char* name;
    TJPEGImage::Stretch stretch;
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
    image_->SetAutoSize(TJPEGImage::AutoSize::Off);
    image_->SetStretch(c.stretch);
    image_->resize(80, 40);
    image_->SetFileName(File("halves.jpg", CompressImage(halves)));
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
    testing::Values(
        PaintCase{"StretchedLeft", TJPEGImage::Stretch::On, {30, 20}, qRgb(255, 0, 0)},
        PaintCase{"StretchedRight", TJPEGImage::Stretch::On, {50, 20}, qRgb(0, 0, 255)},
        PaintCase{"NaturalRight", TJPEGImage::Stretch::Off, {30, 10}, qRgb(0, 0, 255)},
        PaintCase{"NaturalLeavesTheRest", TJPEGImage::Stretch::Off, {60, 30}, qRgb(255, 255, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
