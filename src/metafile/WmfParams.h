#pragma once

#include "metafile/ByteReader.h"

#include <QPointF>
#include <QRectF>

// The parameters of a WMF record: 16-bit words after its size and function.
class WmfParams {
public:
    explicit WmfParams(QByteArrayView record) : r_(record) {}
    int16_t S(int word) const { return r_.I16(6 + 2 * qsizetype(word)); }
    uint16_t U(int word) const { return r_.U16(6 + 2 * qsizetype(word)); }
    uint32_t U32(int word) const { return r_.U32(6 + 2 * qsizetype(word)); }
    QPointF Point(int word) const { return QPointF(S(word), S(word + 1)); }   // x, y
    QPointF PointYX(int word) const { return QPointF(S(word + 1), S(word)); } // y, x
    // bottom, right, top, left
    QRectF RectBRTL(int word) const {
        return QRectF(QPointF(S(word + 3), S(word + 2)), QPointF(S(word + 1), S(word)));
    }
    QByteArrayView From(int word) const {
        const qsizetype at = 6 + 2 * qsizetype(word);
        return at <= r_.Size() ? r_.Span(at, r_.Size() - at) : QByteArrayView();
    }
    int Words() const { return int((r_.Size() - 6) / 2); }
    const ByteReader& Reader() const { return r_; }

private:
    ByteReader r_;
};
