#include "metafile/PictPlayer.h"

#include "metafile/DrawingCost.h"
#include "metafile/RenderBudget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

// QuickDraw's bytes are big-endian; reading past the end yields zeros and marks the reader.
class Cursor {
public:
    explicit Cursor(QByteArrayView bytes, qsizetype at = 0) : bytes_(bytes), at_(at) {}
    uint8_t U8() { return at_ < bytes_.size() ? uint8_t(bytes_[at_++]) : Short(1); }
    int8_t I8() { return int8_t(U8()); }
    uint16_t U16() {
        const uint16_t high = U8();
        return uint16_t(high << 8 | U8());
    }
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32() {
        const uint32_t high = U16();
        return high << 16 | U16();
    }
    QPointF Point() { // v, h
        const double v = I16();
        return QPointF(I16(), v);
    }
    QRectF Rect() { // top, left, bottom, right
        const QPointF topLeft = Point();
        return QRectF(topLeft, Point());
    }
    QByteArrayView Take(qsizetype n) {
        if (n < 0 || n > bytes_.size() - at_) {
            short_ = true;
            at_ = bytes_.size();
            return {};
        }
        const QByteArrayView out = bytes_.sliced(at_, n);
        at_ += n;
        return out;
    }
    void Skip(qsizetype n) { Take(n); }
    void Align() { at_ += at_ & 1; }
    qsizetype At() const { return at_; }
    bool Ended() const { return short_ || at_ >= bytes_.size(); }

private:
    uint8_t Short(int) {
        short_ = true;
        return 0;
    }
    QByteArrayView bytes_;
    qsizetype at_;
    bool short_ = false;
};

// Mac OS Roman above 0x7F.
const char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// The Symbol font's letters and the signs equations use most, where Unicode has them.
char16_t FromSymbol(uint8_t c) {
    static const char16_t kGreekUpper[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
                                             0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D,
                                             0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5,
                                             0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
    if (c >= 'A' && c <= 'Z')
        return kGreekUpper[c - 'A'];
    if (c >= 'a' && c <= 'z')
        return kGreekUpper[c - 'a'] == 0x03C2 ? 0x03D6 : char16_t(kGreekUpper[c - 'a'] + 0x20);
    static const std::map<uint8_t, char16_t> kSigns = {
        {0x22, 0x2200}, {0x24, 0x2203}, {0x27, 0x220B}, {0x2A, 0x2217}, {0x2D, 0x2212},
        {0x40, 0x2245}, {0x5E, 0x22A5}, {0xA3, 0x2264}, {0xA5, 0x221E}, {0xAE, 0x2192},
        {0xB0, 0x00B0}, {0xB1, 0x00B1}, {0xB3, 0x2265}, {0xB4, 0x00D7}, {0xB5, 0x221D},
        {0xB6, 0x2202}, {0xB7, 0x2022}, {0xB8, 0x00F7}, {0xB9, 0x2260}, {0xBA, 0x2261},
        {0xBB, 0x2248}, {0xBC, 0x2026}, {0xC5, 0x2295}, {0xC6, 0x2205}, {0xC7, 0x2229},
        {0xC8, 0x222A}, {0xCC, 0x2282}, {0xCE, 0x2208}, {0xD1, 0x2207}, {0xD5, 0x220F},
        {0xD6, 0x221A}, {0xD7, 0x22C5}, {0xE5, 0x2211}, {0xF2, 0x222B}};
    const auto sign = kSigns.find(c);
    return sign != kSigns.end() ? sign->second : char16_t(c);
}

// Unpacks PackBits runs of `unit` bytes until `want` bytes are out or the input ends.
QByteArray UnpackBits(QByteArrayView in, qsizetype want, int unit) {
    QByteArray out;
    out.reserve(want);
    qsizetype i = 0;
    while (i < in.size() && out.size() < want) {
        const int n = int8_t(in[i++]);
        if (n >= 0) {
            const qsizetype bytes = qsizetype(n + 1) * unit;
            const QByteArrayView run = in.sliced(i, std::min(bytes, in.size() - i));
            out.append(run);
            i += bytes;
        } else if (n != -128) {
            if (i + unit > in.size())
                break;
            if (unit == 1) {
                out.append(qsizetype(1 - n), in[i]);
            } else {
                const QByteArrayView run = in.sliced(i, unit);
                for (int k = 0; k < 1 - n; ++k)
                    out.append(run);
            }
            i += unit;
        }
    }
    out.resize(want, '\0');
    return out;
}

QColor FromQuickDrawColour(uint32_t old) {
    switch (old) { // the eight colours of the original QuickDraw
    case 30:
        return Qt::white;
    case 205:
        return Qt::red;
    case 341:
        return Qt::green;
    case 409:
        return Qt::blue;
    case 273:
        return Qt::cyan;
    case 137:
        return Qt::magenta;
    case 69:
        return Qt::yellow;
    default:
        return Qt::black;
    }
}

QColor Rgb48(Cursor& c) {
    const int r = c.U16() >> 8, g = c.U16() >> 8;
    return QColor(r, g, c.U16() >> 8);
}

class Player {
public:
    Player(QPainter& painter, QSize size, QRectF frame, RenderBudget& budget,
           const MetafileLimits& limits)
        : painter_(painter), size_(size), budget_(budget), limits_(limits) {
        SetFrame(frame);
    }

    void SetFrame(QRectF frame) {
        if (frame.width() <= 0 || frame.height() <= 0)
            return;
        toPicture_ =
            QTransform::fromTranslate(-frame.left(), -frame.top()) *
            QTransform::fromScale(size_.width() / frame.width(), size_.height() / frame.height());
    }

    // Plays the opcodes from `c`; false when the budget ran out.
    bool Play(Cursor& c, bool version2);

private:
    enum Verb { Frame, Paint, Erase, Invert, FillVerb };

    void Opcode(uint16_t op, Cursor& c, bool version2);
    bool ShapeOpcode(uint16_t op, Cursor& c);
    bool ContentOpcode(uint16_t op, Cursor& c);
    // The pen's width in picture pixels; no wider than a few times the picture, beyond
    // which it only costs time.
    double PenWidth() const {
        const double width =
            std::max(penSize_.x(), penSize_.y()) * std::sqrt(std::abs(toPicture_.determinant()));
        return std::min(width, 4.0 * (size_.width() + size_.height()) + 16);
    }
    void Shape(const QPainterPath& outline, int verb, bool closed = true);
    void Line(QPointF from, QPointF to);
    void Text(QByteArrayView bytes);
    void Bits(uint16_t op, Cursor& c);
    QImage ReadRows(Cursor& c, int width, int height, int rowBytes, int pixelSize, int packType,
                    int components, const std::vector<QRgb>& palette, bool pixMap);
    std::vector<QRgb> ColourTable(Cursor& c);
    QColor PatternColour(const std::array<uint8_t, 8>& pattern) const;
    bool Afford(double cost) { return cost <= DrawingCost::kMaxShapeCost && budget_.Charge(cost); }

    QPainter& painter_;
    QSize size_;
    RenderBudget& budget_;
    const MetafileLimits& limits_;
    QTransform toPicture_;
    QColor fore_ = Qt::black, back_ = Qt::white;
    std::array<uint8_t, 8> penPattern_{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::array<uint8_t, 8> fillPattern_{};
    QPointF penSize_{1, 1}, penAt_, ovalSize_, textAt_;
    QRectF lastRect_, lastRoundRect_, lastOval_, lastArc_;
    QPolygonF lastPolygon_;
    int fontId_ = 0, textSize_ = 12, textFace_ = 0;
    std::map<int, QString> fontNames_;
};

bool Player::Play(Cursor& c, bool version2) {
    while (!c.Ended()) {
        if (version2)
            c.Align();
        const uint16_t op = version2 ? c.U16() : c.U8();
        if (op == 0x00FF || c.Ended())
            break;
        if (!budget_.Step())
            return false;
        Opcode(op, c, version2);
    }
    return true;
}

// Lines and the shapes' opcodes (0x20 to 0x8F); false for any other.
bool Player::ShapeOpcode(uint16_t op, Cursor& c) {
    if (op >= 0x20 && op <= 0x23) {
        const QPointF from = op == 0x21 || op == 0x23 ? penAt_ : c.Point();
        QPointF to;
        if (op == 0x20 || op == 0x21)
            to = c.Point();
        else {
            const double dh = c.I8();
            to = from + QPointF(dh, c.I8());
        }
        Line(from, to);
        return true;
    }
    if (op >= 0x30 && op <= 0x8F) {
        const int family = (op - 0x30) / 16, verb = op & 7;
        const bool same = op & 8;
        QPainterPath outline;
        switch (family) {
        case 0: // rectangles
            if (!same)
                lastRect_ = c.Rect();
            outline.addRect(lastRect_.normalized());
            break;
        case 1: // rounded rectangles
            if (!same)
                lastRoundRect_ = c.Rect();
            outline.addRoundedRect(lastRoundRect_.normalized(), std::abs(ovalSize_.x()) / 2,
                                   std::abs(ovalSize_.y()) / 2);
            break;
        case 2: // ovals
            if (!same)
                lastOval_ = c.Rect();
            outline.addEllipse(lastOval_.normalized());
            break;
        case 3: { // arcs: from 12 o'clock, clockwise
            if (!same)
                lastArc_ = c.Rect();
            const double start = c.I16(), sweep = c.I16();
            const QRectF r = lastArc_.normalized();
            if (verb != Frame)
                outline.moveTo(r.center());
            else
                outline.arcMoveTo(r, 90 - start);
            outline.arcTo(r, 90 - start, -sweep);
            if (verb != Frame)
                outline.closeSubpath();
            Shape(outline, verb, verb != Frame);
            return true;
        }
        case 4: { // polygons
            if (!same) {
                const int bytes = c.U16();
                c.Rect();
                lastPolygon_.clear();
                for (int i = 0; i < (bytes - 10) / 4 && !c.Ended(); ++i)
                    lastPolygon_.append(c.Point());
            }
            outline.addPolygon(lastPolygon_);
            // A framed polygon is open unless its last point is its first.
            if (verb != Frame)
                outline.closeSubpath();
            Shape(outline, verb, verb != Frame);
            return true;
        }
        case 5: { // regions: their box
            if (!same) {
                const int bytes = c.U16();
                lastRect_ = c.Rect();
                c.Skip(bytes - 10);
            }
            outline.addRect(lastRect_.normalized());
            break;
        }
        }
        Shape(outline, verb);
        return true;
    }
    return false;
}

void Player::Opcode(uint16_t op, Cursor& c, bool version2) {
    if (ShapeOpcode(op, c))
        return;
    switch (op) {
    case 0x0000: // NOP
    case 0x0017:
    case 0x0018:
    case 0x0019:
    case 0x001C: // HiliteMode
    case 0x001E: // DefHilite
        return;
    case 0x0001: { // Clip: the region's box
        const int bytes = c.U16();
        const QRectF box = c.Rect();
        c.Skip(bytes - 10);
        painter_.setClipRect(toPicture_.mapRect(box.normalized()));
        return;
    }
    case 0x0003:
        fontId_ = c.U16();
        return;
    case 0x0004:
        textFace_ = c.U8();
        return;
    case 0x0005: // TxMode
    case 0x0008: // PnMode
    case 0x0015: // PnLocHFrac
    case 0x0016: // ChExtra
        c.Skip(2);
        return;
    case 0x0006: // SpExtra
        c.Skip(4);
        return;
    case 0x0007: {
        const double v = c.I16();
        penSize_ = QPointF(c.I16(), v);
        return;
    }
    case 0x0009:
    case 0x000A: {
        auto& pattern = op == 0x0009 ? penPattern_ : fillPattern_;
        for (uint8_t& b : pattern)
            b = c.U8();
        return;
    }
    case 0x000B: {
        const double v = c.I16();
        ovalSize_ = QPointF(c.I16(), v);
        return;
    }
    case 0x000C: // Origin
        c.Skip(4);
        return;
    case 0x000D:
        textSize_ = c.U16();
        return;
    case 0x000E:
        fore_ = FromQuickDrawColour(c.U32());
        return;
    case 0x000F:
        back_ = FromQuickDrawColour(c.U32());
        return;
    case 0x0010: // TxRatio
        c.Skip(8);
        return;
    case 0x0011: // VersionOp
        c.Skip(version2 ? 2 : 1);
        return;
    case 0x0012:
    case 0x0013:
    case 0x0014: { // pixel patterns: drawn as their old-style pattern's colour
        const int type = c.U16();
        std::array<uint8_t, 8> pattern;
        for (uint8_t& b : pattern)
            b = c.U8();
        if (op == 0x0013)
            penPattern_ = pattern;
        else if (op == 0x0014)
            fillPattern_ = pattern;
        if (type == 2) { // a dithered colour
            const QColor colour = Rgb48(c);
            if (op == 0x0013) {
                fore_ = colour;
                penPattern_.fill(0xFF);
            }
            return;
        }
        const int rowBytes = c.U16() & 0x3FFF;
        const QRectF bounds = c.Rect();
        c.Skip(36);
        ColourTable(c);
        const int rows = std::max(0, int(bounds.height()));
        for (int y = 0; y < rows && !c.Ended(); ++y)
            c.Skip(rowBytes < 8 ? rowBytes : rowBytes > 250 ? c.U16() : c.U8());
        return;
    }
    case 0x001A:
        fore_ = Rgb48(c);
        return;
    case 0x001B:
        back_ = Rgb48(c);
        return;
    case 0x001D: // HiliteColor
    case 0x001F: // OpColor
        c.Skip(6);
        return;
    default:
        if (ContentOpcode(op, c))
            return;
        break;
    }
    // The rest by the sizes the format reserves for them.
    if ((op >= 0x0024 && op <= 0x0027) || (op >= 0x002D && op <= 0x002F) ||
        (op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F) ||
        (op >= 0x00A2 && op <= 0x00AF))
        c.Skip(c.U16());
    else if ((op >= 0x00D0 && op <= 0x00FE) || op >= 0x8100)
        c.Skip(qsizetype(c.U32()));
    else if (op >= 0x0100 && op <= 0x7FFF)
        c.Skip(qsizetype(op >> 8) * 2);
}

// Text, bitmaps, comments and the header's opcodes; false for any other.
bool Player::ContentOpcode(uint16_t op, Cursor& c) {
    switch (op) {
    case 0x0028: {
        textAt_ = c.Point();
        const int n = c.U8();
        Text(c.Take(n));
        return true;
    }
    case 0x0029:
    case 0x002A:
    case 0x002B: {
        const double dh = op != 0x002A ? c.U8() : 0;
        const double dv = op != 0x0029 ? c.U8() : 0;
        textAt_ += QPointF(dh, dv);
        const int n = c.U8();
        Text(c.Take(n));
        return true;
    }
    case 0x002C: { // fontName: the name of a font number
        const int bytes = c.U16();
        const qsizetype end = c.At() + bytes;
        const int id = c.U16();
        const int n = c.U8();
        QString name;
        for (char ch : c.Take(n))
            name.append(
                QChar(uchar(ch) < 0x80 ? char16_t(uchar(ch)) : kMacRoman[uchar(ch) - 0x80]));
        fontNames_[id] = name;
        c.Skip(end - c.At());
        return true;
    }
    case 0x0090:
    case 0x0091:
    case 0x0098:
    case 0x0099:
    case 0x009A:
    case 0x009B:
        Bits(op, c);
        return true;
    case 0x00A0:
        c.Skip(2);
        return true;
    case 0x00A1: {
        c.Skip(2);
        c.Skip(c.U16());
        return true;
    }
    case 0x0C00: { // HeaderOp: an extended header gives the frame its coordinates use
        const int version = c.I16();
        c.Skip(2);
        if (version == -2) {
            c.Skip(8);
            SetFrame(c.Rect());
            c.Skip(4);
        } else {
            c.Skip(20);
        }
        return true;
    }
    default:
        return false;
    }
}

QColor Player::PatternColour(const std::array<uint8_t, 8>& pattern) const {
    int bits = 0;
    for (uint8_t b : pattern)
        bits += __builtin_popcount(b);
    const double f = bits / 64.0;
    return QColor(int(fore_.red() * f + back_.red() * (1 - f)),
                  int(fore_.green() * f + back_.green() * (1 - f)),
                  int(fore_.blue() * f + back_.blue() * (1 - f)));
}

void Player::Shape(const QPainterPath& outline, int verb, bool closed) {
    const QPainterPath shape = toPicture_.map(outline);
    painter_.resetTransform();
    if (verb == Frame) {
        const double width = PenWidth();
        if (!(width > 0))
            return;
        const auto pen = width <= 1 ? DrawingCost::Pen::Thin : DrawingCost::Pen::Wide;
        if (!Afford(DrawingCost::StrokeCost(DrawingCost::Measure(shape, {}, size_), pen)))
            return;
        // The pen hangs inside a framed shape.
        QPainterPathStroker inner;
        inner.setWidth(width);
        QPen stroke(PatternColour(penPattern_), width);
        stroke.setJoinStyle(Qt::MiterJoin);
        if (closed) {
            painter_.save();
            painter_.setClipPath(shape, Qt::IntersectClip);
            stroke.setWidthF(2 * width);
            painter_.strokePath(shape, stroke);
            painter_.restore();
        } else {
            painter_.strokePath(shape, stroke);
        }
        return;
    }
    if (verb == Invert)
        return; // inverting what is below is not drawn
    if (!Afford(DrawingCost::ShapeFillCost(shape, {}, size_)))
        return;
    const QColor colour = verb == Paint   ? PatternColour(penPattern_)
                          : verb == Erase ? back_
                                          : PatternColour(fillPattern_);
    painter_.fillPath(DrawingCost::NearPicture(shape, {}, size_), colour);
}

void Player::Line(QPointF from, QPointF to) {
    penAt_ = to;
    const double width = PenWidth();
    if (!(width > 0))
        return;
    // The pen hangs below and to the right of the points it moves through.
    const QPointF half = penSize_ / 2;
    QPainterPath line(toPicture_.map(from + half));
    line.lineTo(toPicture_.map(to + half));
    const auto pen = width <= 1 ? DrawingCost::Pen::Thin : DrawingCost::Pen::Wide;
    if (!Afford(DrawingCost::StrokeCost(DrawingCost::Measure(line, {}, size_), pen)))
        return;
    painter_.resetTransform();
    painter_.strokePath(line,
                        QPen(PatternColour(penPattern_), width, Qt::SolidLine, Qt::SquareCap));
}

void Player::Text(QByteArrayView bytes) {
    if (bytes.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    static const std::map<int, QString> kFamilies = {
        {0, "Helvetica"}, {1, "Helvetica"},  {2, "Times"},    {3, "Helvetica"}, {4, "Courier"},
        {20, "Times"},    {21, "Helvetica"}, {22, "Courier"}, {23, "Symbol"}};
    QString family = fontNames_.count(fontId_) ? fontNames_[fontId_] : QString();
    if (family.isEmpty())
        family = kFamilies.count(fontId_) ? kFamilies.at(fontId_) : QStringLiteral("Times");
    const bool symbol = family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    QString text;
    for (char ch : bytes) {
        const uint8_t b = uint8_t(ch);
        text.append(QChar(symbol ? FromSymbol(b) : b < 0x80 ? char16_t(b) : kMacRoman[b - 0x80]));
    }
    const double scale = std::abs(toPicture_.m22());
    const double pixels = std::clamp(textSize_ * scale, 1.0, 4.0 * size_.height() + 16);
    if (!Afford(DrawingCost::TextCost(text.size(), pixels, size_)))
        return;
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(textFace_ & 1);
    font.setItalic(textFace_ & 2);
    font.setUnderline(textFace_ & 4);
    painter_.resetTransform();
    painter_.setFont(font);
    painter_.setPen(fore_);
    painter_.drawText(toPicture_.map(textAt_), text);
}

std::vector<QRgb> Player::ColourTable(Cursor& c) {
    c.Skip(4);
    const uint16_t flags = c.U16();
    const int entries = std::min(int(c.U16()) + 1, 256);
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    for (int i = 0; i < entries && !c.Ended(); ++i) {
        const int value = c.U16();
        const QColor colour = Rgb48(c);
        // A device table lists its entries in order; otherwise each names its index.
        palette[size_t(flags & 0x8000 ? i : value & 0xFF)] = colour.rgb();
    }
    return palette;
}

QImage Player::ReadRows(Cursor& c, int width, int height, int rowBytes, int pixelSize, int packType,
                        int components, const std::vector<QRgb>& palette, bool pixMap) {
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const bool direct = pixelSize == 16 || pixelSize == 32;
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        if (rowBytes < 8 || packType == 1) {
            row = c.Take(rowBytes).toByteArray();
        } else if (direct && pixelSize == 32 && packType == 2) {
            row = c.Take(qsizetype(width) * 3).toByteArray();
        } else {
            const int count = rowBytes > 250 ? c.U16() : c.U8();
            const QByteArrayView packed = c.Take(count);
            if (direct && pixelSize == 32 && packType == 4)
                row = UnpackBits(packed, qsizetype(width) * components, 1);
            else
                row = UnpackBits(packed, rowBytes, pixelSize == 16 ? 2 : 1);
        }
        if (c.Ended() && y + 1 < height)
            return {};
        row.resize(std::max<qsizetype>(row.size(), qsizetype(width) * 4), '\0');
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* b = reinterpret_cast<const uint8_t*>(row.constData());
        for (int x = 0; x < width; ++x) {
            QRgb p;
            if (pixelSize == 32 && packType == 4) {
                const int skip = components == 4 ? width : 0; // alpha first when given
                p = qRgb(b[skip + x], b[skip + width + x], b[skip + 2 * width + x]);
            } else if (pixelSize == 32 && packType == 2) {
                p = qRgb(b[3 * x], b[3 * x + 1], b[3 * x + 2]);
            } else if (pixelSize == 32) {
                p = qRgb(b[4 * x + 1], b[4 * x + 2], b[4 * x + 3]);
            } else if (pixelSize == 16) {
                const int v = b[2 * x] << 8 | b[2 * x + 1];
                p = qRgb((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31);
            } else {
                const int perByte = 8 / pixelSize;
                const int shift = 8 - pixelSize * (x % perByte + 1);
                const int index = (b[x / perByte] >> shift) & ((1 << pixelSize) - 1);
                // A plain bitmap's ones are the foreground.
                p = pixMap ? palette[size_t(index)] : index ? fore_.rgb() : back_.rgb();
            }
            line[x] = p;
        }
    }
    return image;
}

void Player::Bits(uint16_t op, Cursor& c) {
    const bool direct = op == 0x009A || op == 0x009B;
    if (direct)
        c.Skip(4); // baseAddr
    const uint16_t rawRowBytes = c.U16();
    const bool pixMap = direct || (rawRowBytes & 0x8000);
    const int rowBytes = rawRowBytes & 0x3FFF;
    const QRectF bounds = c.Rect();
    int pixelSize = 1, packType = 0, components = 1;
    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    if (pixMap) {
        c.Skip(2); // pmVersion
        packType = c.U16();
        c.Skip(12); // packSize, hRes, vRes
        c.Skip(2);  // pixelType
        pixelSize = c.U16();
        components = c.U16();
        c.Skip(14); // cmpSize, planeBytes, pmTable, pmReserved
        if (!direct)
            palette = ColourTable(c);
    }
    const QRectF source = c.Rect(), dest = c.Rect();
    const int mode = c.U16();
    if (op == 0x0091 || op == 0x0099 || op == 0x009B)
        c.Skip(c.U16() - 2); // the mask region
    const int width = int(bounds.width()), height = int(bounds.height());
    const bool sizeKnown = pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8 ||
                           pixelSize == 16 || pixelSize == 32;
    if (width <= 0 || height <= 0 || !sizeKnown || components < 1 || components > 4 ||
        qint64(width) * height > std::min(limits_.maxBitmapPixels, budget_.BitmapPixelsLeft()) ||
        qint64(rowBytes) * 8 < qint64(width) * std::min(pixelSize, 24)) {
        c.Skip(1 << 30); // what follows cannot be found
        return;
    }
    // Priced before it is decoded: scaling what it covers (its decoding is charged as it is
    // taken). A bitmap is bounded by the pixel limits rather than one shape's cost.
    const QRectF target = toPicture_.mapRect(dest.normalized());
    const QRectF covered = target.intersected(QRectF(QPointF(0, 0), QSizeF(size_)));
    if (!budget_.Charge(0.01 * covered.width() * covered.height() +
                        0.002 * double(width) * height)) {
        c.Skip(1 << 30);
        return;
    }
    QImage image =
        ReadRows(c, width, height, rowBytes, pixelSize, packType, components, palette, pixMap);
    budget_.Took(image);
    if (image.isNull())
        return;
    // srcOr and transparent: the background stays as it was.
    if (mode == 1 || mode == 36) {
        const QRgb key = back_.rgb();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
    }
    painter_.resetTransform();
    painter_.drawImage(target, image, source.normalized().translated(-bounds.topLeft()));
}

} // namespace

PictPlayer::PictPlayer(QByteArrayView bytes, const MetafileLimits& limits)
    : bytes_(bytes), limits_(limits) {
    // After the size word and the frame: version 1's opcode 0x11 0x01, or version 2's
    // 0x0011 0x02FF. A file's 512-byte header may come first.
    const auto versionAt = [&](qsizetype at) {
        Cursor c(bytes, at + 10);
        const uint8_t first = c.U8(), second = c.U8();
        if (first == 0x11 && second == 0x01)
            return 1;
        return first == 0x00 && second == 0x11 && c.U16() == 0x02FF ? 2 : 0;
    };
    for (qsizetype at : {qsizetype(0), qsizetype(512)}) {
        if (versionAt(at) == 0)
            continue;
        Cursor c(bytes, at + 2);
        const QRectF frame = c.Rect();
        if (frame.width() <= 0 || frame.height() <= 0)
            continue;
        start_ = at;
        frame_ = frame;
        valid_ = true;
        return;
    }
}

bool PictPlayer::Play(QPainter& painter, QSize size, RenderBudget& budget) const {
    if (!valid_)
        return true;
    Cursor c(bytes_, start_ + 10);
    Player player(painter, size, frame_, budget, limits_);
    const bool version2 = c.U8() == 0x00;
    c.Skip(version2 ? 3 : 1); // the version opcode's rest
    return player.Play(c, version2);
}
