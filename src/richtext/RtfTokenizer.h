#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

// One lexical unit of RTF.
struct RtfToken {
    enum class Kind {
        GroupOpen,
        GroupClose,
        Word,   // control word: name, optional numeric parameter
        Symbol, // control symbol: one non-letter after the backslash
        Hex,    // \'hh: one byte value in `param`
        Text,   // a run of plain bytes (no braces, backslashes, CR or LF)
        End,
    };
    Kind kind = Kind::End;
    QByteArrayView name; // Word: its letters; Text: the bytes; Symbol: the one character
    bool hasParam = false;
    int32_t param = 0;
    qsizetype offset = 0; // where the token starts in the input
};

// Splits RTF bytes into tokens. Never reads outside the buffer; numeric parameters of any
// length saturate to the 32-bit range, names longer than kMaxWordLength are cut there (the
// rest of the letters still belong to the word). Raw CR and LF are dropped, as RTF says.
class RtfTokenizer {
public:
    static constexpr int kMaxWordLength = 32;

    explicit RtfTokenizer(QByteArrayView input) : input_(input) {}

    RtfToken Next();

    // Appends to `out` the text that follows: plain bytes and the values of complete \'hh
    // escapes, CR and LF dropped, up to the next brace, control word or symbol, or \' without
    // two hexadecimal digits (left for Next()). The same bytes Next() would give one by one.
    void TakeText(QByteArray& out);

    // The `count` bytes after a \binN word, clamped to what is left; they are consumed.
    QByteArrayView TakeBinary(int64_t count);

    qsizetype Position() const { return pos_; }
    // Up to `count` bytes that follow, not consumed.
    QByteArrayView Ahead(qsizetype count) const {
        return input_.sliced(pos_, std::min(count, input_.size() - pos_));
    }
    // A \'hh whose digits were missing or not hexadecimal was seen at this offset, or -1.
    qsizetype TakeBadHexOffset() {
        const qsizetype at = badHex_;
        badHex_ = -1;
        return at;
    }

private:
    QByteArrayView input_;
    qsizetype pos_ = 0;
    qsizetype badHex_ = -1;
};
