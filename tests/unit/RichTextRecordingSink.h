#pragma once

#include "richtext/RtfReader.h"

#include <QString>
#include <vector>

// Keeps what the reader hands out, for tests that look below the document.
class RecordingSink : public RtfSink {
public:
    struct TextRun {
        QString text;
        RtfCharFormat format;
    };
    struct Event {
        enum class Kind {
            Context,
            Text,
            Picture,
            Paragraph,
            Cell,
            Row,
            NestedCell,
            NestedRow,
            Finish
        };
        Kind kind = Kind::Text;
        bool inTable = false;
        TextRun run;
        RtfParaFormat para;
        RtfRowFormat row;
        RtfPicture picture;
    };

    RtfCharFormat defaultFont;
    int defaultTab = 0;
    std::vector<Event> events;

    void SetDefaultFont(const RtfCharFormat& f) override { defaultFont = f; }
    void SetDefaultTab(int twips) override { defaultTab = twips; }
    void TableContext(bool inTable) override {
        Event e;
        e.kind = Event::Kind::Context;
        e.inTable = inTable;
        events.push_back(e);
    }
    void Text(QStringView text, const RtfCharFormat& f) override {
        Event e;
        e.kind = Event::Kind::Text;
        e.run = {text.toString(), f};
        events.push_back(e);
    }
    bool Picture(const RtfPicture& p, const RtfCharFormat&) override {
        Event e;
        e.kind = Event::Kind::Picture;
        e.picture = p;
        events.push_back(e);
        return true;
    }
    void Paragraph(const RtfParaFormat& p, const RtfCharFormat&) override {
        Event e;
        e.kind = Event::Kind::Paragraph;
        e.para = p;
        events.push_back(e);
    }
    void Cell(const RtfParaFormat& p, const RtfCharFormat&) override {
        Event e;
        e.kind = Event::Kind::Cell;
        e.para = p;
        events.push_back(e);
    }
    void Row(const RtfRowFormat& r) override {
        Event e;
        e.kind = Event::Kind::Row;
        e.row = r;
        events.push_back(e);
    }
    void NestedCell(const RtfParaFormat& p, const RtfCharFormat&) override {
        Event e;
        e.kind = Event::Kind::NestedCell;
        e.para = p;
        events.push_back(e);
    }
    void NestedRow(const RtfRowFormat& r) override {
        Event e;
        e.kind = Event::Kind::NestedRow;
        e.row = r;
        events.push_back(e);
    }
    void Finish(const RtfParaFormat& p, const RtfCharFormat&) override {
        Event e;
        e.kind = Event::Kind::Finish;
        e.para = p;
        events.push_back(e);
    }

    // The text with "\n" for a paragraph, "|" for a cell, "#" for a row, "[P]" for a picture,
    // "[c]" and "[r]" for a nested table's cell and row.
    QString Flat() const {
        QString s;
        for (const Event& e : events) {
            switch (e.kind) {
            case Event::Kind::Text:
                s += e.run.text;
                break;
            case Event::Kind::Picture:
                s += QStringLiteral("[P]");
                break;
            case Event::Kind::Paragraph:
                s += u'\n';
                break;
            case Event::Kind::Cell:
                s += u'|';
                break;
            case Event::Kind::Row:
                s += u'#';
                break;
            case Event::Kind::NestedCell:
                s += QStringLiteral("[c]");
                break;
            case Event::Kind::NestedRow:
                s += QStringLiteral("[r]");
                break;
            default:
                break;
            }
        }
        return s;
    }

    // The first run whose text contains `fragment`.
    const TextRun* RunWith(const QString& fragment) const {
        for (const Event& e : events)
            if (e.kind == Event::Kind::Text && e.run.text.contains(fragment))
                return &e.run;
        return nullptr;
    }

    std::vector<const Event*> Of(Event::Kind kind) const {
        std::vector<const Event*> out;
        for (const Event& e : events)
            if (e.kind == kind)
                out.push_back(&e);
        return out;
    }
};

struct ReadResult {
    RecordingSink sink;
    std::vector<RtfDiagnostic> diagnostics;
};

inline ReadResult ReadRtf(QByteArrayView bytes) {
    ReadResult result;
    RtfReader reader(result.sink);
    reader.Read(bytes);
    result.diagnostics = reader.Diagnostics();
    return result;
}
