#pragma once

#include <QByteArray>

// JPEG files made on the spot for the decoder's tests and benchmark.

enum class FixtureColour { Grey, Colour, Cmyk, Ycck, TwoChannel };
enum class FixtureCoding { Baseline, Progressive };
enum class FixtureChroma { Subsampled, Full }; // 4:2:0 or 4:4:4 for colour files

struct FixturePicture {
    int width;
    int height;
    FixtureColour colour = FixtureColour::Colour;
    FixtureCoding coding = FixtureCoding::Baseline;
    FixtureChroma chroma = FixtureChroma::Subsampled;
    int quality = 85;
};

// A busy pattern of gradients and noise, with thousands of colours, compressed by libjpeg.
QByteArray CompressPicture(const FixturePicture& picture);

// The given picture, compressed as a colour JPEG at high quality.
class QImage;
QByteArray CompressImage(const QImage& image);

// Quantisation and Huffman tables only: a valid stream that holds no image.
QByteArray TablesOnlyStream();

// A file assembled by hand whose coefficients are all zero: each block costs a bit or two,
// so any size the header claims fits in a small file, and decodes to flat grey.
struct FlatPicture {
    int width;
    int height;
    int components = 1; // 1 or 3
    FixtureCoding coding = FixtureCoding::Baseline;
    int scans = 0; // progressive: total scans wanted; extra ones repeat an AC scan (0: minimum)
};
QByteArray AssembleFlatJpeg(const FlatPicture& picture);

// Offset of the first byte of entropy-coded data after the first SOS marker.
qsizetype ScanDataOffset(const QByteArray& jpeg);
