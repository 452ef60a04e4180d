// The three windows on a high-density screen (QT_SCALE_FACTOR, set by the test's
// environment): drawn in proportion, and the About box's picture as its own pixels
// enlarged, never a blurred rescaling.

#include "CourseFixture.h"
#include "JpegFixtures.h"
#include "toolkit/TJPEGImage.h"

#include <QPainter>
#include <QTest>
#include <cmath>

namespace {

double scaleFactor() {
    return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
}

// One-pixel stripes and a diagonal: any smoothing between pixels shows as new colours.
QImage stripes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(
                x, y, x == y ? qRgb(255, 0, 0) : (x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)));
    return image;
}

} // namespace

class HighDensity : public CourseFixture {
protected:
    void SetUp() override {
        CourseFixture::SetUp();
        ASSERT_GT(scaleFactor(), 1.0) << "run with QT_SCALE_FACTOR set";
        write("Descript.map", "One=one\r\n");
        write("one.thr", "text\r\n");
        write("Resource.dat", CompressImage(stripes(64, 48)));
        createWindows();
        ASSERT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
    }
};

TEST_F(HighDensity, TheWindowsAreDrawnInProportion) {
    const double f = scaleFactor();
    for (TForm* w : std::initializer_list<TForm*>{main, viewer, about}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QSize logical = w->size();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_EQ(w->size(), logical) << "the layout changed its logical size";
        EXPECT_DOUBLE_EQ(w->devicePixelRatio(), f);
        const QPixmap shot = w->grab();
        EXPECT_EQ(shot.width(), int(std::ceil(logical.width() * f)));
        EXPECT_EQ(shot.height(), int(std::ceil(logical.height() * f)));
        w->hide();
    }
}

TEST_F(HighDensity, ThePictureIsItsPixelsEnlarged) {
    const double f = scaleFactor();
    if (f != 2.0)
        GTEST_SKIP() << "whole-number scale only: at " << f << " pixels cannot double evenly";
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    TJPEGImage* image = about->JPEGImage1;
    const QImage picture = image->picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    const QImage shot = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The control at its own size shows the picture 1:1 in logical pixels; every one of
    // them is a 2 x 2 block of the picture's colour on the screen.
    const int w = qMin(picture.width(), image->width());
    const int h = qMin(picture.height(), image->height());
    ASSERT_GE(shot.width(), 2 * w);
    ASSERT_GE(shot.height(), 2 * h);
    int wrong = 0;
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            wrong += shot.pixel(x, y) != picture.pixel(x / 2, y / 2);
    EXPECT_EQ(wrong, 0) << "of " << 4 * w * h << " screen pixels";
}
