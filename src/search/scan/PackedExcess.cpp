#include "search/scan/PackedExcess.h"

namespace {

constexpr unsigned Fields = 16;
// Field f of a sum: bit 8 * f of the two halves.
inline TPackedExcess::TSum FieldValue(unsigned f, std::uint64_t value) {
    TPackedExcess::TSum x;
    (f < 8 ? x.Low : x.High) = value << (8 * (f % 8));
    return x;
}

} // namespace

bool TPackedExcess::Build(const std::int32_t (&counts)[256], const unsigned char (&letterOf)[256],
                          std::string_view flagged) {
    // Field 0 counts the bytes of no letter, fields 1 to 14 the letters,
    // field 15 the flagged bytes.
    unsigned fieldOf[256] = {};
    unsigned next = 1;
    StartSum = FieldValue(0, 127);
    for (int c = 0; c < 256; ++c) {
        const unsigned char l = letterOf[c];
        if (counts[l] <= 0) {
            continue;
        }
        if (counts[l] > 127) {
            return false;
        }
        if (fieldOf[l] == 0) {
            if (next == Fields - 1) {
                return false;
            }
            fieldOf[l] = next++;
            StartSum += FieldValue(fieldOf[l], static_cast<std::uint64_t>(127 - counts[l]));
        }
    }
    for (int c = 0; c < 256; ++c) {
        Weights[c] = FieldValue(fieldOf[letterOf[c]], 1);
    }
    // With at most 6 letters, field 7 flags too, for a caller that adds
    // only the low halves.
    LowFields = next <= 7;
    for (unsigned char c : flagged) {
        Weights[c] = FieldValue(Fields - 1, 1);
        if (LowFields) {
            Weights[c] += FieldValue(7, 1);
        }
    }
    Weights[static_cast<unsigned char>('\n')] = TSum();
    return true;
}
