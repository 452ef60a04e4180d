#pragma once

#include "richtext/RtfSink.h"

#include <QString>
#include <vector>

// Footnotes and endnotes as the reader meets them, kept until the document's end: a
// continuous view has no page foot, so they follow the text, in order. Recorded as the calls
// a sink receives; rows and cells inside a note become paragraphs.
class RtfNotes : public RtfSink {
public:
    // Whether the note that `ahead` (the bytes after a note's mark in the text) opens is an
    // endnote: \ftnalt among the words that begin its \footnote group. The mark comes
    // before its note, and endnotes are counted apart.
    static bool EndnoteAhead(QByteArrayView ahead);

    bool IsEmpty() const { return events_.empty(); }
    // The last note's last paragraph need not end with \par.
    void EndNote(const RtfParaFormat& format, const RtfCharFormat& mark);
    // Hands the notes to `sink`, each paragraph as it was read.
    void Replay(RtfSink& sink) const;

    void SetDefaultFont(const RtfCharFormat&) override {}
    void SetDefaultTab(int) override {}
    void TableContext(bool) override {}
    void Text(QStringView text, const RtfCharFormat& format) override;
    bool Picture(const RtfPicture& picture, const RtfCharFormat& format) override;
    void Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Cell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Row(const RtfRowFormat&) override {}
    void Finish(const RtfParaFormat& format, const RtfCharFormat& mark) override;

private:
    struct Event {
        enum class Kind { Text, Picture, Paragraph };
        Kind kind = Kind::Text;
        QString text;
        RtfCharFormat format;
        RtfParaFormat para;
        RtfPicture picture;
    };

    std::vector<Event> events_;
    bool paragraphOpen_ = false; // text or a picture since the last paragraph's end
};
