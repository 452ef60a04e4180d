#include "richtext/RtfTokenizer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where plain text that starts at `from` ends: at the next group, control or line end.
qsizetype PlainTextEnd(const char* data, qsizetype from, qsizetype size) {
    qsizetype end = from + 1;
    while (end < size) {
        const char d = data[end];
        if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n')
            break;
        ++end;
    }
    return end;
}

} // namespace

RtfToken RtfTokenizer::Next() {
    const qsizetype size = input_.size();
    const char* data = input_.data();
    RtfToken token;
    for (;;) {
        if (pos_ >= size) {
            token.kind = RtfToken::Kind::End;
            token.offset = size;
            return token;
        }
        const char c = data[pos_];
        if (c == '\r' || c == '\n') {
            ++pos_;
            continue;
        }
        token.offset = pos_;
        if (c == '{') {
            ++pos_;
            token.kind = RtfToken::Kind::GroupOpen;
            return token;
        }
        if (c == '}') {
            ++pos_;
            token.kind = RtfToken::Kind::GroupClose;
            return token;
        }
        if (c != '\\') {
            const qsizetype end = PlainTextEnd(data, pos_, size);
            token.kind = RtfToken::Kind::Text;
            token.name = input_.sliced(pos_, end - pos_);
            pos_ = end;
            return token;
        }
        // A backslash.
        ++pos_;
        if (pos_ >= size) // a lone backslash at the very end means nothing
            continue;
        const char d = data[pos_];
        if (!IsLetter(d)) {
            if (d == '\'') {
                ++pos_;
                int value = 0;
                int digits = 0;
                while (digits < 2 && pos_ < size) {
                    const int h = HexValue(data[pos_]);
                    if (h < 0)
                        break;
                    value = value * 16 + h;
                    ++digits;
                    ++pos_;
                }
                if (digits < 2)
                    badHex_ = token.offset;
                if (digits == 0)
                    continue; // nothing usable: drop the escape
                token.kind = RtfToken::Kind::Hex;
                token.param = value;
                return token;
            }
            token.kind = RtfToken::Kind::Symbol;
            token.name = input_.sliced(pos_, 1);
            ++pos_;
            return token;
        }
        const qsizetype nameStart = pos_;
        while (pos_ < size && IsLetter(data[pos_]))
            ++pos_;
        token.kind = RtfToken::Kind::Word;
        token.name =
            input_.sliced(nameStart, std::min<qsizetype>(pos_ - nameStart, kMaxWordLength));
        bool negative = false;
        if (pos_ + 1 < size && data[pos_] == '-' && IsDigit(data[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        if (pos_ < size && IsDigit(data[pos_])) {
            int64_t value = 0;
            const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
            while (pos_ < size && IsDigit(data[pos_])) {
                if (value < limit)
                    value = value * 10 + (data[pos_] - '0');
                ++pos_;
            }
            if (value > limit)
                value = limit;
            if (negative)
                value = -value;
            else if (value == limit)
                value = limit - 1;
            token.hasParam = true;
            token.param = static_cast<int32_t>(value);
        }
        if (pos_ < size && data[pos_] == ' ')
            ++pos_; // the delimiter belongs to the word
        return token;
    }
}

void RtfTokenizer::TakeText(QByteArray& out) {
    const qsizetype size = input_.size();
    const char* data = input_.data();
    // Written through a pointer, the array grown by doubling and cut to its length at the end.
    qsizetype n = out.size();
    char* dst = nullptr;
    auto room = [&](qsizetype more) {
        if (n + more > out.size())
            out.resize(std::max(2 * out.size(), n + more + 256));
        dst = out.data();
    };
    room(0);
    while (pos_ < size) {
        const char c = data[pos_];
        if (c == '\r' || c == '\n') {
            ++pos_;
            continue;
        }
        if (c == '{' || c == '}')
            break;
        if (c == '\\') {
            if (pos_ + 3 >= size || data[pos_ + 1] != '\'')
                break;
            const int high = HexValue(data[pos_ + 2]);
            const int low = HexValue(data[pos_ + 3]);
            if (high < 0 || low < 0)
                break;
            if (n == out.size())
                room(1);
            dst[n++] = char(high * 16 + low);
            pos_ += 4;
            continue;
        }
        const qsizetype end = PlainTextEnd(data, pos_, size);
        room(end - pos_);
        std::memcpy(dst + n, data + pos_, size_t(end - pos_));
        n += end - pos_;
        pos_ = end;
    }
    out.resize(n);
}

QByteArrayView RtfTokenizer::TakeBinary(int64_t count) {
    const qsizetype left = input_.size() - pos_;
    const qsizetype n = count <= 0 ? 0 : (count > left ? left : static_cast<qsizetype>(count));
    QByteArrayView bytes = input_.sliced(pos_, n);
    pos_ += n;
    return bytes;
}
