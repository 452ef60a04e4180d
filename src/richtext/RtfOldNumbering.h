#pragma once

#include "richtext/RtfControlWords.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

// Paragraph numbering the old way (\pn ... inside a paragraph's properties), for writers that
// give no \pntext with the number as they showed it: the bullet or number is generated, with
// \pntxtb before it, \pntxta after it and a tab, counting on from paragraph to paragraph.
class RtfOldNumbering {
public:
    static constexpr int kMaxNumberings = 4096;
    enum class Kind { None, Bullet, Decimal, UpperLetter, LowerLetter, UpperRoman, LowerRoman };

    // `counter` written in the numbering's digits (1, A, a, I, i); a bullet's as a decimal.
    static QString NumberText(Kind kind, int counter);

    void Begin(); // \pn
    void Word(const RtfWordUse& use);
    int Font() const { return current_.font; } // \pnf, -1 when not given
    // Text of \pntxtb (before) or \pntxta (after), already in characters.
    void AppendText(const QString& text, bool before);
    // The numbering read since Begin(), as an index for the paragraph's properties; -1 none.
    int Finish();

    // The marker of a paragraph with numbering `index`, counting it; empty when it has none.
    QString Marker(int index);
    // A paragraph ends; one without numbering ends the count.
    void EndParagraph(int index);

private:
    struct Numbering {
        Kind kind = Kind::None;
        int level = 0;             // 0: \pnlvlbody; 1 to 9: \pnlvlN
        bool continuation = false; // \pnlvlcont: no number of its own
        int start = 1;
        int font = -1;
        QString before, after;
    };
    static constexpr int kLevels = 10;

    Numbering current_;
    std::vector<Numbering> numberings_;
    int counters_[kLevels] = {};
    bool counting_ = false; // the last paragraph was numbered
};
