#pragma once
// Vector pre-pass of the dictionary scan: for every 64-byte block of a
// buffer, which bytes end a line, which are Ctrl-Z, and which can never
// belong to a hit because the source word lacks them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// One bit per byte of a 64-byte block, bit i for byte i.
struct TBlockMasks {
    std::uint64_t LineFeed;
    std::uint64_t CtrlZ;
    std::uint64_t Bad;       // byte outside the allowed set
    std::uint64_t LineFeeds; // number of bits in lineFeed
    // Only from ClassifyBlocksRepeats: bytes the masks cannot judge.
    std::uint64_t Unsure;
};

// A set of byte values, laid out for a nibble table lookup: byte x is in the
// set when bit (x >> 4) & 7 of low[x & 15] (x < 128) or high[x & 15]
// (x >= 128) is set.
struct TByteSet {
    alignas(16) std::uint8_t Low[16] = {};
    alignas(16) std::uint8_t High[16] = {};

    void Add(unsigned char x) {
        std::uint8_t* row = x < 128 ? Low : High;
        row[x & 15] |= static_cast<std::uint8_t>(1u << ((x >> 4) & 7));
    }
    bool Contains(unsigned char x) const {
        const std::uint8_t* row = x < 128 ? Low : High;
        return (row[x & 15] >> ((x >> 4) & 7)) & 1;
    }
};

// A bound on the bytes of a line outside a set, which the block masks apply
// before any line is tested: a line whose text holds more than Most bytes
// outside Letters is no hit. For a scan whose word admits nearly every byte
// (as blank tiles make it) this still rejects most lines from the masks
// alone. Most is at most MaxMost; a larger bound is no bound.
//
// With Counted, also a line whose bytes the word's letters leave more than
// Most of uncovered is no hit: the word holds letter l Counts[l] times, and
// byte c stands for letter LetterOf[c]. With Decides as well, that is the
// whole test: the other lines are the hits, but for lines of more than
// TPackedExcess::MaxLine bytes, which are too long to be any.
struct TOutsideLimit {
    TByteSet Letters;
    unsigned Most = 0;
    bool Counted = false;
    bool Decides = false;
    std::int32_t Counts[256] = {};
    unsigned char LetterOf[256] = {};
    static constexpr unsigned MaxMost = 16;
};

// Fills out[0 .. blocks) from data[0 .. 64 * blocks); every byte of that
// range must be readable. Runs on the best vector unit of the running machine
// that Highway's dispatch finds, unless PlainScanForced().
void ClassifyBlocks(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                    TBlockMasks* out);

// The same without vectors; the reference the vector code is tested against.
void ClassifyBlocksPlain(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                         TBlockMasks* out);

// The source word's letters by how often it holds them.
struct TRepeatSets {
    TByteSet Once; // exactly once
    TByteSet More; // twice or more
};

// Like ClassifyBlocks, and it also looks at the 15 bytes before each byte on
// the same line. A byte of `once` equal to one of them joins `bad`: its line
// uses that letter twice. `unsure` marks what this cannot judge: a byte of
// `more` equal to one of them, a byte 16 or more into its line, CR and
// Ctrl-Z. A line with neither bad nor unsure bytes is a hit as it stands.
// data must start a line; data[-64 .. -1] must be readable but plays no part.
void ClassifyBlocksRepeats(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                           const TRepeatSets& sets, TBlockMasks* out);
void ClassifyBlocksRepeatsPlain(const std::uint8_t* data, std::size_t blocks,
                                const TByteSet& allowed, const TRepeatSets& sets, TBlockMasks* out);

// Copies the bytes of the 64-byte block whose bits are set in keep, in
// order, to out, and returns how many (the number of bits set). It may
// write up to 64 bytes at out, whatever keep holds.
std::size_t CompressBlock(const std::uint8_t* block, std::uint64_t keep, std::uint8_t* out);
std::size_t CompressBlockPlain(const std::uint8_t* block, std::uint64_t keep, std::uint8_t* out);

// The bytes of whole lines of a 64-byte block: for each line feed in ends
// (a bit of lineFeed, but not its lowest), the bytes after the line feed of
// lineFeed before it up to and with it. Bytes "ab\ncd\nef\n" (line feeds
// at 2, 5 and 8) with ends at 5 and 8 give bits 3 to 8, "cd\nef\n".
std::uint64_t LineBytesPlain(std::uint64_t lineFeed, std::uint64_t ends);

// CompressBlock of the bytes of LineBytes(lineFeed, ends) and of also: the
// hit lines of a block in one step.
std::size_t CompressLines(const std::uint8_t* block, std::uint64_t lineFeed, std::uint64_t ends,
                          std::uint64_t also, std::uint8_t* out);
// The code CompressLines runs now, for a caller that calls it per block.
using TCompressLines = std::size_t (*)(const std::uint8_t* block, std::uint64_t lineFeed,
                                       std::uint64_t ends, std::uint64_t also, std::uint8_t* out);
TCompressLines CompressLinesFunction();

// Whether the environment variable VORTELLO_PLAIN_SCAN is 1: then
// ClassifyBlocks and ClassifyBlocksRepeats run the plain code on every
// machine, which takes the vector units out of a bug report. Read once.
bool PlainScanForced();

// The name of the code ClassifyBlocks runs on this machine: Highway's name
// of a vector target ("AVX2", "NEON", ...) or "plain".
const char* ClassifierInUse();
