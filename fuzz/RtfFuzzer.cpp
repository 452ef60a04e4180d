// Any bytes through the loader the viewer uses: the RTF reader and its QTextDocument sink,
// or the plain-text attempt.
#include "richtext/DocumentLimits.h"
#include "richtext/DocumentLoader.h"
#include "richtext/RtfReader.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <cstdint>
#include <cstdlib>

namespace {

// Counts what arrives, so that the reader runs on its own too, without a document.
class NullSink : public RtfSink {
public:
    size_t seen = 0;
    void SetDefaultFont(const RtfCharFormat&) override {}
    void SetDefaultTab(int) override {}
    void TableContext(bool) override { ++seen; }
    void Text(QStringView text, const RtfCharFormat&) override { seen += size_t(text.size()); }
    bool Picture(const RtfPicture& p, const RtfCharFormat&) override {
        seen += size_t(p.data.size());
        return true;
    }
    void Paragraph(const RtfParaFormat&, const RtfCharFormat&) override { ++seen; }
    void Cell(const RtfParaFormat&, const RtfCharFormat&) override { ++seen; }
    void Row(const RtfRowFormat& row) override { seen += row.cells.size(); }
    void Finish(const RtfParaFormat&, const RtfCharFormat&) override { ++seen; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    NullSink sink;
    RtfReader reader(sink);
    reader.Read(bytes);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    const auto document = LoadDocumentBytes(bytes, font);
    // Walk what was built, so that a broken structure shows; outside tables no block may be
    // longer than the bound.
    volatile size_t length = 0;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        length = length + size_t(b.length());
        if (b.length() - 1 > kDocumentMaxBlockChars &&
            QTextCursor(b).currentFrame() == document->rootFrame())
            std::abort();
    }
    return 0;
}
