// What the text area shows of a document's pictures: metafiles drawn, and pictures that
// cannot be shown as empty frames of their size (drawn once the area has the document).
#include "toolkit/TRichEdit.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST(RichEditPictures, MetafilesAreDrawnAndFramesOutlined) {
    TRichEdit edit(nullptr);
    edit.SetColor(Qt::white);
    edit.resize(640, 600);
    edit.LoadFromFile(QStringLiteral(LABDESK_TEST_DATA "/rtf/metafile_pictures.rtf"));
    const QImage image = edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The WMF's red half is 100 x 100 pixels; the EMF's green half 96 x 96.
    EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 90 * 90);
    EXPECT_GT(CountPixels(image, qRgb(0, 160, 0)), 90 * 90);
    // Two frames, 40 x 30 and 40 x 20, outlined in grey.
    const int grey = CountPixels(image, QColor(Qt::gray).rgb());
    EXPECT_GE(grey, 2 * (40 + 30) + 2 * (40 + 20) - 16);
}

} // namespace
