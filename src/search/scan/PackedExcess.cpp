#include "search/scan/PackedExcess.h"

#include <algorithm>
#include <iterator>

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

bool TPackedFit::Build(const std::int32_t (&counts)[256], const unsigned char (&letterOf)[256],
                       std::string_view flagged) {
    // Bit offsets 0 to 127: the flag field first, then the field of the
    // letters the word lacks, then one field per letter of the word. No
    // field straddles the halves, which add apart.
    constexpr unsigned NoField = ~0u;
    unsigned shiftOf[256];
    std::fill(std::begin(shiftOf), std::end(shiftOf), NoField);
    StartLow = StartHigh = GuardLow = GuardHigh = 0;
    unsigned next = FlagBits;
    const auto place = [&](unsigned width, std::uint64_t start) {
        if (next < 64 && next + width > 64) {
            next = 64;
        }
        if (next + width > 128) {
            return NoField;
        }
        const unsigned shift = next;
        next += width;
        std::uint64_t& startHalf = shift < 64 ? StartLow : StartHigh;
        std::uint64_t& guardHalf = shift < 64 ? GuardLow : GuardHigh;
        startHalf += start << (shift % 64);
        guardHalf |= std::uint64_t{1} << (shift % 64 + width - 1);
        return shift;
    };
    const unsigned others = place(1, 0);
    for (int c = 0; c < 256; ++c) {
        const unsigned char l = letterOf[c];
        if (counts[l] <= 0 || shiftOf[l] != NoField) {
            continue;
        }
        const auto count = static_cast<std::uint64_t>(counts[l]);
        const unsigned width = GuardedFieldWidth(count);
        shiftOf[l] = place(width, (std::uint64_t{1} << (width - 1)) - 1 - count);
        if (shiftOf[l] == NoField) {
            return false;
        }
    }
    for (int c = 0; c < 256; ++c) {
        const unsigned l = letterOf[c];
        const unsigned shift = shiftOf[l] == NoField ? others : shiftOf[l];
        WeightLow[c] = shift < 64 ? std::uint64_t{1} << shift : 0;
        WeightHigh[c] = shift < 64 ? 0 : std::uint64_t{1} << (shift - 64);
    }
    HighUsed = next > 64;
    for (unsigned char c : flagged) {
        WeightLow[c] = 1;
        WeightHigh[c] = 0;
    }
    WeightLow[static_cast<unsigned char>('\n')] = 0;
    WeightHigh[static_cast<unsigned char>('\n')] = 0;
    return true;
}
