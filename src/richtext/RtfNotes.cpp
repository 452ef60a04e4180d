#include "richtext/RtfNotes.h"

#include "richtext/RtfPictureDestination.h"

bool RtfNotes::EndnoteAhead(QByteArrayView ahead) {
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    qsizetype at = 0;
    for (;;) { // the first \footnote, as a whole word
        const qsizetype found = ahead.indexOf(QByteArrayView("\\footnote"), at);
        if (found < 0)
            return false;
        at = found + 9;
        if (at >= ahead.size() || !isLetter(ahead[at]))
            break;
    }
    // The words and group openings before the note's text.
    while (at < ahead.size()) {
        const char c = ahead[at];
        if (c == ' ' || c == '{' || c == '\r' || c == '\n') {
            ++at;
            continue;
        }
        if (c != '\\' || at + 1 >= ahead.size() || !isLetter(ahead[at + 1]))
            return false;
        const qsizetype name = ++at;
        while (at < ahead.size() && isLetter(ahead[at]))
            ++at;
        if (ahead.sliced(name, at - name) == QByteArrayView("ftnalt"))
            return true;
        if (at < ahead.size() && ahead[at] == '-')
            ++at;
        while (at < ahead.size() && ahead[at] >= '0' && ahead[at] <= '9')
            ++at;
    }
    return false;
}

void RtfNotes::Text(QStringView text, const RtfCharFormat& format) {
    Event e;
    e.kind = Event::Kind::Text;
    e.text = text.toString();
    e.format = format;
    events_.push_back(std::move(e));
    paragraphOpen_ = true;
}

bool RtfNotes::Picture(const RtfPicture& picture, const RtfCharFormat& format) {
    Event e;
    e.kind = Event::Kind::Picture;
    e.picture = picture;
    e.format = format;
    events_.push_back(std::move(e));
    paragraphOpen_ = true;
    return true;
}

void RtfNotes::Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) {
    Event e;
    e.kind = Event::Kind::Paragraph;
    e.para = format;
    e.para.pageBreakBefore = false;
    e.format = mark;
    events_.push_back(std::move(e));
    paragraphOpen_ = false;
}

void RtfNotes::Cell(const RtfParaFormat& format, const RtfCharFormat& mark) {
    Paragraph(format, mark);
}

void RtfNotes::Finish(const RtfParaFormat& format, const RtfCharFormat& mark) {
    EndNote(format, mark);
}

void RtfNotes::EndNote(const RtfParaFormat& format, const RtfCharFormat& mark) {
    if (paragraphOpen_)
        Paragraph(format, mark);
}

void RtfNotes::Replay(RtfSink& sink) const {
    for (const Event& e : events_) {
        switch (e.kind) {
        case Event::Kind::Text:
            sink.Text(e.text, e.format);
            break;
        case Event::Kind::Picture:
            // A picture that cannot be shown leaves its frame, as in the text.
            if (!sink.Picture(e.picture, e.format))
                sink.Picture(RtfPictureDestination::FrameOf(e.picture), e.format);
            break;
        case Event::Kind::Paragraph:
            sink.Paragraph(e.para, e.format);
            break;
        }
    }
}
