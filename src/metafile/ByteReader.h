#pragma once

#include <QByteArrayView>
#include <cstdint>

// Little-endian reading inside one span of bytes. Reading past the end yields zeros and
// marks the reader as short, so that a record cut off never reads beyond its own bytes.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : bytes_(bytes) {}

    uint8_t U8(qsizetype at) const;
    uint16_t U16(qsizetype at) const;
    int16_t I16(qsizetype at) const { return int16_t(U16(at)); }
    uint32_t U32(qsizetype at) const;
    int32_t I32(qsizetype at) const { return int32_t(U32(at)); }
    float F32(qsizetype at) const;

    // The bytes [at, at + length), or an empty view when they are not all there.
    QByteArrayView Span(qsizetype at, qsizetype length) const;
    bool Has(qsizetype at, qsizetype length) const {
        return at >= 0 && length >= 0 && at <= bytes_.size() && length <= bytes_.size() - at;
    }
    qsizetype Size() const { return bytes_.size(); }
    bool Short() const { return short_; }

private:
    QByteArrayView bytes_;
    mutable bool short_ = false;
};
