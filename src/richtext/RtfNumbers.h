#pragma once

#include <algorithm>

// How the reader bounds the numbers a document gives.
inline int RtfClamp(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

// Lengths beyond what any page holds are cut to it (22 inches).
inline int RtfClampTwips(int value) {
    return RtfClamp(value, -31680, 31680);
}
