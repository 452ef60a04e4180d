#include "metafile/ByteReader.h"

#include <cstring>

uint8_t ByteReader::U8(qsizetype at) const {
    if (!Has(at, 1)) {
        short_ = true;
        return 0;
    }
    return uint8_t(bytes_[at]);
}

uint16_t ByteReader::U16(qsizetype at) const {
    if (!Has(at, 2)) {
        short_ = true;
        return 0;
    }
    return uint16_t(uint8_t(bytes_[at]) | uint8_t(bytes_[at + 1]) << 8);
}

uint32_t ByteReader::U32(qsizetype at) const {
    if (!Has(at, 4)) {
        short_ = true;
        return 0;
    }
    return uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16;
}

float ByteReader::F32(qsizetype at) const {
    const uint32_t bits = U32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArrayView ByteReader::Span(qsizetype at, qsizetype length) const {
    if (!Has(at, length)) {
        short_ = true;
        return {};
    }
    return bytes_.sliced(at, length);
}
