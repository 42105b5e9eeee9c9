#pragma once
// The layout of the data the dictionary scan works on, shared by the block
// pre-pass (BlockClassify) and the line engine (DictScan).

#include <cstddef>
#include <cstdint>
#include <cstring>

// The pre-pass describes a buffer in blocks of this many bytes, one bit per
// byte in a 64-bit mask.
constexpr std::size_t BlockBytes = 64;

constexpr std::uint8_t LineFeed = '\n';
constexpr std::uint8_t CarriageReturn = '\r';
// At a line's start it ends the input; inside a line it ends the line's text.
constexpr std::uint8_t CtrlZ = 26;

// Lines up to this long take the packed letter test in fixed steps: one
// 16-byte load holds the whole line.
constexpr std::size_t ShortLine = 16;

// How many bytes before each byte the repeat pass compares it with. A line
// of ShortLine bytes is judged whole when its last byte looks back to its
// first: "abcdefghijklmnop" has 'p' 15 bytes after 'a'.
constexpr int LookBack = static_cast<int>(ShortLine) - 1;

// Eight bytes as a word whose bit 8 * i + j is bit j of p[i], whatever the
// machine's byte order; the masks and packed sums count bytes this way.
inline std::uint64_t LoadLittleEndian64(const std::uint8_t* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x);
#endif
    return x;
}
