#pragma once

#include <QString>
#include <vector>

class QTextDocument;

// A document's text as a screen reader is given it: a table's cells separated by tabs and
// each row a line; a superscript marked by "^" before it (10^18, not 1018); a line cut
// into blocks for its length read whole again; paragraphs and line breaks as line feeds.
// Offsets in this text and positions in the document map onto each other, so that the
// reader's caret, selection and character boxes land on the document's characters.
class SpokenText {
public:
    explicit SpokenText(const QTextDocument& document);

    const QString& Text() const { return text_; }
    // The document position of the character at offset (for a "^" mark, the character it
    // marks; past the end, the end).
    int ToDocument(int offset) const;
    // The offset of the document position (for a position read as nothing, the next).
    int FromDocument(int position) const;

private:
    // A stretch read one character for one: text_[spoken + i] is the character at
    // document position document + i.
    struct Run {
        int spoken;
        int document;
        int length;
    };
    void Append(QChar c, int position);
    void Mark(QChar c);

    QString text_;
    std::vector<Run> runs_;
};
