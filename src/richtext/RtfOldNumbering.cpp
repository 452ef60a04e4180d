#include "richtext/RtfOldNumbering.h"

#include "richtext/RtfNumbers.h"

namespace {

QString Roman(int n) {
    static const struct {
        int value;
        const char* digits;
    } kParts[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                  {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                  {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    n = RtfClamp(n, 1, 3999);
    for (const auto& part : kParts)
        for (; n >= part.value; n -= part.value)
            out += QLatin1String(part.digits);
    return out;
}

// A, B, ... Z, AA, BB, ...: the way word processors letter lists.
QString Letters(int n) {
    n = RtfClamp(n, 1, 26 * 100);
    return QString((n - 1) / 26 + 1, QChar(u'A' + (n - 1) % 26));
}

} // namespace

void RtfOldNumbering::Begin() {
    current_ = Numbering{};
}

void RtfOldNumbering::Word(const RtfWordUse& use) {
    switch (use.word) {
    case RtfWord::NumberLevel:
        current_.level = RtfClamp(use.param, 1, kLevels - 1);
        if (current_.kind == Kind::None || current_.kind == Kind::Bullet)
            current_.kind = Kind::Decimal;
        break;
    case RtfWord::NumberBody:
        current_.level = 0;
        if (current_.kind == Kind::None || current_.kind == Kind::Bullet)
            current_.kind = Kind::Decimal;
        break;
    case RtfWord::NumberBullet:
        current_.level = 0;
        current_.kind = Kind::Bullet;
        break;
    case RtfWord::NumberContinue:
        current_.continuation = true;
        break;
    case RtfWord::NumberDecimal:
        current_.kind = Kind::Decimal;
        break;
    case RtfWord::NumberUpperLetter:
        current_.kind = Kind::UpperLetter;
        break;
    case RtfWord::NumberLowerLetter:
        current_.kind = Kind::LowerLetter;
        break;
    case RtfWord::NumberUpperRoman:
        current_.kind = Kind::UpperRoman;
        break;
    case RtfWord::NumberLowerRoman:
        current_.kind = Kind::LowerRoman;
        break;
    case RtfWord::NumberStart:
        current_.start = RtfClamp(use.param, 0, 32767);
        break;
    case RtfWord::NumberFont:
        current_.font = use.param;
        break;
    default:
        break;
    }
}

void RtfOldNumbering::AppendText(const QString& text, bool before) {
    QString& to = before ? current_.before : current_.after;
    if (to.size() < 32)
        to += text.left(32 - to.size());
}

int RtfOldNumbering::Finish() {
    if (current_.kind == Kind::None && !current_.continuation)
        return -1;
    if (int(numberings_.size()) >= kMaxNumberings)
        numberings_.pop_back(); // a document that never stops redefining: the last one wins
    numberings_.push_back(current_);
    return int(numberings_.size()) - 1;
}

QString RtfOldNumbering::Marker(int index) {
    if (index < 0 || index >= int(numberings_.size()))
        return {};
    const Numbering& n = numberings_[size_t(index)];
    if (n.continuation)
        return {};
    if (n.kind == Kind::Bullet) // \pntxtb holds the bullet itself
        return (n.before.isEmpty() ? QString(QChar(0x2022)) : n.before) + n.after + u'\t';
    if (!counting_)
        for (int& c : counters_)
            c = 0;
    int& counter = counters_[n.level];
    counter = counter == 0 ? std::max(n.start, 1) : counter + 1;
    for (int deeper = n.level + 1; deeper < kLevels; ++deeper)
        counters_[deeper] = 0;
    return n.before + NumberText(n.kind, counter) + n.after + u'\t';
}

QString RtfOldNumbering::NumberText(Kind kind, int counter) {
    QString number;
    switch (kind) {
    case Kind::None:
    case Kind::Bullet:
    case Kind::Decimal:
        number = QString::number(counter);
        break;
    case Kind::UpperLetter:
        number = Letters(counter);
        break;
    case Kind::LowerLetter:
        number = Letters(counter).toLower();
        break;
    case Kind::UpperRoman:
        number = Roman(counter);
        break;
    case Kind::LowerRoman:
        number = Roman(counter).toLower();
        break;
    }
    return number;
}

void RtfOldNumbering::EndParagraph(int index) {
    counting_ = index >= 0;
}
