#pragma once
// How many letters of a line a word's letters cannot cover (the letters a
// search with blank tiles takes blanks for), summed over the line in 128-bit
// adds instead of a counter per letter taken and given back.
//
// Every letter of the word owns an 8-bit field of the sum, which starts at
// 127 minus the letter's count, so its top bit comes on at one use too many
// and the bits below then count the uses past it; bytes of no letter of the
// word share a field that starts at 127. Word "aab", line "abbbx": a's
// field ends at 127 - 2 + 1 = 126 (no top bit), b's at 127 - 1 + 3 = 129
// (top bit, 1 more), the other field at 128 (top bit, 0 more): 2 + 1 = 3.
//
// Also the width of a packed count field, for the fields other packed
// counts lay out one after another.

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bits of a field that counts 0 to most, with one bit above them that
// a count going past its bounds turns over (the field's guard): 2 for 1, 3
// for 2 or 3, 4 for 4 to 7. The phrase search's letter counts and the
// scan's packed line test both lay their fields out with it.
constexpr unsigned GuardedFieldWidth(std::uint64_t most) {
    unsigned width = 1;
    for (; most != 0; most >>= 1) {
        ++width;
    }
    return width;
}

class TPackedExcess {
  public:
    // Fields 0 to 7 in Low, 8 to 15 in High; no field ever carries into
    // the next, so the halves add apart.
    struct TSum {
        std::uint64_t Low = 0;
        std::uint64_t High = 0;
        TSum& operator+=(const TSum& x) {
            Low += x.Low;
            High += x.High;
            return *this;
        }
    };

    // Lines longer than this are beyond the fields (a caller tests them
    // another way); one more use could carry a field into the next.
    static constexpr std::size_t MaxLine = 128;

    // letterOf[c] is the letter byte c stands for (c itself, or its other
    // case); the word holds letter l counts[l] times. Bytes in flagged are
    // counted apart (see Flagged) and are no letters. The line feed weighs
    // nothing, so a line padded with line feeds sums as the line. False when
    // the word has more than 14 letters, or a letter more than 127 times:
    // then no sum is made.
    bool Build(const std::int32_t (&counts)[256], const unsigned char (&letterOf)[256],
               std::string_view flagged = {});

    // The sum of a line of at most MaxLine bytes.
    TSum Sum(const std::uint8_t* p, std::size_t n) const {
        TSum sum = StartSum;
        for (std::size_t i = 0; i < n; ++i) {
            sum += Weights[p[i]];
        }
        return sum;
    }
    // Whether the word has at most 6 letters: then the flagged bytes count
    // in field 7 too, and High is of no account (LowExcess).
    bool LowOnly() const { return LowFields; }
    std::uint64_t LowStart() const { return StartSum.Low; }
    std::uint64_t LowWeight(std::uint8_t c) const { return Weights[c].Low; }

    // The letters the word cannot cover, in a line of at most MaxLine bytes
    // that held no flagged byte.
    static unsigned Excess(TSum sum) {
        return HalfExcess(sum.Low) + HalfExcess(sum.High & ~FlagField);
    }
    // Whether the line held a flagged byte.
    static bool Flagged(TSum sum) { return (sum.High >> FlagShift) != 0; }
    // The same for the Low half of a LowOnly sum.
    static unsigned LowExcess(std::uint64_t low) { return HalfExcess(low & ~FlagField); }
    static bool LowFlagged(std::uint64_t low) { return (low & FlagField) != 0; }

  private:
    static constexpr unsigned FlagShift = 56; // the top field of either half
    static constexpr std::uint64_t FlagField = std::uint64_t{0xFF} << FlagShift;

    // Fields with their top bit on count the bits below it plus one; the
    // others none.
    static unsigned HalfExcess(std::uint64_t half) {
        const std::uint64_t top = half & 0x8080808080808080ull;
        const std::uint64_t over = (top >> 7) * 0x7F;
        // The fields' sum is at most MaxLine: it fits the top byte.
        return static_cast<unsigned>((((half & over) + (top >> 7)) * 0x0101010101010101ull) >> 56);
    }

    bool LowFields = false;
    TSum StartSum;
    TSum Weights[256];
};

// Whether a line's letters fit in a word's with no blank tiles, for a word
// of too many letters for TPackedExcess (26 letters take only 52 bits). Each
// letter of the word owns a field just wide enough for its count
// (GuardedFieldWidth), which starts so that its guard bit comes on at one
// use too many; letters the word lacks share a field of the guard bit
// alone. A field used on past its guard may carry into the next, but its
// own guard was on first, and the test keeps every guard bit any partial
// sum had. Flagged bytes count in a field of their own below the others,
// which no carry reaches.
class TPackedFit {
  public:
    // Lines longer than this are beyond the flag field.
    static constexpr std::size_t MaxLine = 128;

    enum class TResult { Fits, Exceeds, Flagged };

    // As TPackedExcess::Build; false when the fields take more than the
    // 128 bits.
    bool Build(const std::int32_t (&counts)[256], const unsigned char (&letterOf)[256],
               std::string_view flagged = {});

    // The test of a line of at most MaxLine bytes; Flagged whenever it
    // holds a flagged byte.
    TResult Test(const std::uint8_t* p, std::size_t n) const {
        std::uint64_t low = StartLow;
        std::uint64_t high = StartHigh;
        std::uint64_t seenLow = 0;
        std::uint64_t seenHigh = 0;
        if (HighUsed) {
            for (std::size_t i = 0; i < n; ++i) {
                low += WeightLow[p[i]];
                high += WeightHigh[p[i]];
                seenLow |= low;
                seenHigh |= high;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                low += WeightLow[p[i]];
                seenLow |= low;
            }
        }
        if ((low & FlagMask) != 0) {
            return TResult::Flagged;
        }
        return ((seenLow & GuardLow) | (seenHigh & GuardHigh)) != 0 ? TResult::Exceeds
                                                                    : TResult::Fits;
    }

  private:
    static constexpr unsigned FlagBits = 8;
    static constexpr std::uint64_t FlagMask = (std::uint64_t{1} << FlagBits) - 1;

    bool HighUsed = false;
    std::uint64_t StartLow = 0;
    std::uint64_t StartHigh = 0;
    std::uint64_t GuardLow = 0;
    std::uint64_t GuardHigh = 0;
    std::uint64_t WeightLow[256] = {};
    std::uint64_t WeightHigh[256] = {};
};
