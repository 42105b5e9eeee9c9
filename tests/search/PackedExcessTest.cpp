// The packed count of the letters a word cannot cover, against counting
// them one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "search/scan/PackedExcess.h"

namespace {

// The plain model that the packed counts are checked against, and also their input: Build takes
// its Counts and LetterOf. LetterOf maps each byte to the letter it counts as; with foldAscii, A
// to Z map to a to z, so Aab counts as two a and one b.
struct TWord {
    std::int32_t Counts[256] = {};
    unsigned char LetterOf[256];
    explicit TWord(const std::string& letters, bool foldAscii = false) {
        // The map has to be complete before the loop below counts through it.
        for (int c = 0; c < 256; ++c) {
            LetterOf[c] =
                static_cast<unsigned char>(foldAscii && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        for (unsigned char c : letters) {
            ++Counts[LetterOf[c]];
        }
    }
    // One by one: each byte takes its letter from the pool, or is left over.
    unsigned Excess(const std::string& line) const {
        // Taken from a copy, so that Counts stays whole for the next line and for Build.
        std::int32_t left[256];
        std::copy(std::begin(Counts), std::end(Counts), left);
        unsigned excess = 0;
        for (unsigned char c : line) {
            // Subtracts first, then adds 1 if the counter fell below zero. For aab and the line
            // abbbx the counters go a 1, b 0, b -1, b -2, x -1, which makes 3.
            excess += --left[LetterOf[c]] < 0;
        }
        return excess;
    }
};

// Does not ask whether the sum is flagged, so it suits only a packing built without flagged bytes.
unsigned PackedExcess(const TPackedExcess& packed, const std::string& line) {
    return TPackedExcess::Excess(
        packed.Sum(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

// The packed count and the model are both held to the written number, so an error they share would
// still show. The runs of 127 and 128 equal bytes test the upper end of a field: 127 z in the pool
// against 128 in the line leave exactly one over.
TEST(PackedExcessTest, CountsWhatThePoolLeavesUncovered) {
    struct TCase {
        std::string Word;
        bool Fold;
        std::string Line;
        unsigned Excess;
    } cases[] = {
        {"aab", false, "abbbx", 3},
        {"aab", false, "baa", 0},
        {"aab", false, "", 0},
        {"a", false, std::string(128, 'a'), 127},
        {"", false, std::string(128, '\xFF'), 128},
        {std::string(127, 'z'), false, std::string(128, 'z'), 1},
        {"listen", true, "LISTEN", 0},
        {"listen", false, "LISTEN", 6},
        {"listen", true, "Silent", 0},
        {"abcdefghijklmn", false, "nmlkjihgfedcbaa", 1},
    };
    for (const TCase& c : cases) {
        const TWord word(c.Word, c.Fold);
        TPackedExcess packed;
        ASSERT_TRUE(packed.Build(word.Counts, word.LetterOf)) << c.Word;
        EXPECT_EQ(PackedExcess(packed, c.Line), c.Excess) << c.Word << " / " << c.Line;
        EXPECT_EQ(word.Excess(c.Line), c.Excess) << c.Word << " / " << c.Line;
    }
}

TEST(PackedExcessTest, RandomLinesInBothLayouts) {
    // A fixed seed gives the same words and lines on every run, so a failure can be repeated.
    std::mt19937 random(3);
    const std::string bytes = "abcdefghijklmnopAB\r\x1a";
    for (int round = 0; round < 2000; ++round) {
        std::string letters;
        for (std::size_t i = random() % 20; i > 0; --i) {
            // The first 16 bytes are a to p, so words hold no capitals or flagged bytes. Lines can
            // also draw A and B and, in every third round, the two flagged bytes at the end.
            letters += bytes[random() % 16];
        }
        const TWord word(letters, round % 2 == 0);
        TPackedExcess packed;
        // A word can draw 15 or 16 different letters, more than can be packed; such rounds are
        // passed over.
        if (!packed.Build(word.Counts, word.LetterOf, "\r\x1a")) {
            continue;
        }
        std::string line;
        for (std::size_t i = random() % (TPackedExcess::MaxLine + 1); i > 0; --i) {
            line += bytes[random() % (round % 3 == 0 ? bytes.size() : bytes.size() - 2)];
        }
        const auto* p = reinterpret_cast<const std::uint8_t*>(line.data());
        const TPackedExcess::TSum sum = packed.Sum(p, line.size());
        const bool flagged = line.find_first_of("\r\x1a") != std::string::npos;
        EXPECT_EQ(TPackedExcess::Flagged(sum), flagged) << letters << " / " << line;
        if (flagged) {
            continue;
        }
        EXPECT_EQ(TPackedExcess::Excess(sum), word.Excess(line)) << letters << " / " << line;
        // When the low half is enough, the sum can be kept in a single 64-bit number: a start
        // value plus one weight for each byte. It must give the same excess as the full sum.
        if (packed.LowOnly()) {
            std::uint64_t low = packed.LowStart();
            for (unsigned char c : line) {
                low += packed.LowWeight(c);
            }
            EXPECT_FALSE(TPackedExcess::LowFlagged(low));
            EXPECT_EQ(TPackedExcess::LowExcess(low), word.Excess(line)) << letters << " / " << line;
        }
    }
}

// Fixes the limits from both sides: 14 different letters pass and 15 do not, and 128 of one letter
// are refused where the table above packs 127. Six letters need only the low half, fourteen need
// more.
TEST(PackedExcessTest, WordsBeyondTheFieldsAreNotPacked) {
    TPackedExcess packed;
    const TWord fourteen("abcdefghijklmn");
    EXPECT_TRUE(packed.Build(fourteen.Counts, fourteen.LetterOf));
    EXPECT_FALSE(packed.LowOnly());
    const TWord fifteen("abcdefghijklmno");
    EXPECT_FALSE(packed.Build(fifteen.Counts, fifteen.LetterOf));
    const TWord many(std::string(128, 'a'));
    EXPECT_FALSE(packed.Build(many.Counts, many.LetterOf));
    const TWord six("abcdef");
    EXPECT_TRUE(packed.Build(six.Counts, six.LetterOf));
    EXPECT_TRUE(packed.LowOnly());
}

} // namespace

TEST(PackedFitTest, AgreesWithCountingOneByOne) {
    std::mt19937 random(7);
    const std::string bytes = "abcdefghijklmnopqrstuvwxyzAB\r\x1a";
    const std::string flagged = "\r\x1a";
    for (int round = 0; round < 3000; ++round) {
        // Words of up to 60 letters with repeats, so that some take the
        // high half too.
        std::string letters;
        for (std::size_t i = random() % 60; i > 0; --i) {
            // The first 28 bytes are a to z, A and B; the two flagged bytes are left to the lines.
            letters += bytes[random() % 28];
        }
        const TWord word(letters, round % 2 == 0);
        TPackedFit fit;
        if (!fit.Build(word.Counts, word.LetterOf, flagged)) {
            continue;
        }
        std::string line;
        for (std::size_t i = random() % (TPackedFit::MaxLine + 1); i > 0; --i) {
            // Mostly the word's own letters, so that many lines fit.
            line += random() % 4 == 0 ? bytes[random() % (round % 3 == 0 ? bytes.size() : 28)]
                    : letters.empty() ? 'a'
                                      : letters[random() % letters.size()];
            // Ends the line with a chance of 1 in 8 after each byte, so most lines stay short
            // enough to fit while a few grow long.
            if (random() % 8 == 0) {
                break;
            }
        }
        const auto result =
            fit.Test(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
        // A flagged byte decides first: such a line is Flagged whether or not its letters would
        // fit.
        const auto expected = line.find_first_of(flagged) != std::string::npos
                                  ? TPackedFit::TResult::Flagged
                              : word.Excess(line) == 0 ? TPackedFit::TResult::Fits
                                                       : TPackedFit::TResult::Exceeds;
        EXPECT_EQ(result, expected) << letters << " / " << line;
    }
}

// All 26 letters at once are accepted here, where the excess sum takes no more than 14, because
// only a yes or no is wanted. The two q lines fix the edge: 100 from a pool of 100 fit, 101 do
// not.
TEST(PackedFitTest, TakesWordsTooBigForTheExcessSum) {
    const struct {
        std::string Letters;
        std::string Line;
        TPackedFit::TResult Result;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "zyxwvutsrqponmlkjihgfedcba", TPackedFit::TResult::Fits},
        {"abcdefghijklmnopqrstuvwxyz", "letter", TPackedFit::TResult::Exceeds},
        {"abcdefghijklmnopqrstuvwxyz", "Listen", TPackedFit::TResult::Exceeds},
        {"abcdefghijklmnopqrstuvwxyz", "", TPackedFit::TResult::Fits},
        // A field used far past its guard carries into the next one.
        {"abcdefghijklmnopqrstuvwxyz", std::string(100, 'a') + "b", TPackedFit::TResult::Exceeds},
        {std::string(100, 'q'), std::string(100, 'q'), TPackedFit::TResult::Fits},
        {std::string(100, 'q'), std::string(101, 'q'), TPackedFit::TResult::Exceeds},
    };
    for (const auto& c : cases) {
        const TWord word(c.Letters);
        TPackedFit fit;
        ASSERT_TRUE(fit.Build(word.Counts, word.LetterOf)) << c.Letters;
        EXPECT_EQ(fit.Test(reinterpret_cast<const std::uint8_t*>(c.Line.data()), c.Line.size()),
                  c.Result)
            << c.Letters << " / " << c.Line;
    }
    // 60 letters twice each take 3 bits: 180 bits are past both halves.
    std::string twice;
    // The letters are the bytes 0x80 to 0xBB. It is their variety that is too much, not the length
    // of the word: 100 of a single letter were accepted above.
    for (int c = 0; c < 60; ++c) {
        twice += std::string(2, static_cast<char>(0x80 + c));
    }
    const TWord tooMany(twice);
    TPackedFit fit;
    EXPECT_FALSE(fit.Build(tooMany.Counts, tooMany.LetterOf));
}
