// Compiled once per vector unit by Highway; Highway's own dispatch picks the
// best one the running processor has, so the same binary works on older
// processors and never runs code the processor lacks.
#include "search/scan/BlockClassify.h"

#include <cstdlib>
#include <cstring>

#include "search/scan/ScanConstants.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "search/scan/BlockClassify.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace VectorPass {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Highway's fallbacks without a real vector unit: the plain code is faster
// than their emulated vectors.
#define VORTELLO_PLAIN_TARGET (HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128)

#if !VORTELLO_PLAIN_TARGET
// StoreMaskBits may write 8 bytes wherever it is pointed, whatever the
// number of lanes, and the stores of a block start up to 7 bytes into its
// 8 mask bytes.
constexpr std::size_t MaskRoom = 8 + 8;

// Lane i holds bit (i & 7): the bit a byte's high nibble selects in a row.
template <class D> HWY_INLINE hn::Vec<D> BitOfHighNibble(D d) {
    alignas(16) static const std::uint8_t NibbleBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                            1, 2, 4, 8, 16, 32, 64, 128};
    return hn::LoadDup128(d, NibbleBits);
}

// Nonzero for the lanes of x that are in the set (see TByteSet). An index
// with bit 7 set looks up 0: the low row answers for bytes below 128, the
// high row (after flipping bit 7) for the others.
template <class D, class V> HWY_INLINE V SetBits(D d, V x, V low, V high, V bitOfHigh) {
    const auto indexMask = hn::Set(d, 0x8F);
    const auto topBit = hn::Set(d, 0x80);
    const auto row = hn::Or(hn::TableLookupBytesOr0(low, hn::And(x, indexMask)),
                            hn::TableLookupBytesOr0(high, hn::And(hn::Xor(x, topBit), indexMask)));
    return hn::And(row, hn::TableLookupBytes(bitOfHigh, hn::ShiftRight<4>(x)));
}

// The lanes of x that are in the set. The set's rows are loaded where they
// are used; in a loop the compiler loads them once.
template <class D, class V>
HWY_INLINE auto InSet(D d, V x, const TByteSet& set, V bitOfHigh) -> decltype(hn::Eq(x, x)) {
    return hn::Ne(SetBits(d, x, hn::LoadDup128(d, set.Low), hn::LoadDup128(d, set.High), bitOfHigh),
                  hn::Zero(d));
}

// Whether this vector length tiles a block: 8 or more lanes, so that each
// store of mask bits fills whole bytes.
template <class D> HWY_INLINE bool TilesBlock(D d) {
    const std::size_t lanes = hn::Lanes(d);
    return lanes >= 8 && BlockBytes % lanes == 0;
}
#endif

void ClassifyBlocksVector(const std::uint8_t* HWY_RESTRICT data, std::size_t blocks,
                          const TByteSet& allowed, TBlockMasks* HWY_RESTRICT out) {
#if VORTELLO_PLAIN_TARGET
    ClassifyBlocksPlain(data, blocks, allowed, out);
#else
    const hn::ScalableTag<std::uint8_t> d;
    if (!TilesBlock(d)) {
        ClassifyBlocksPlain(data, blocks, allowed, out);
        return;
    }
    const std::size_t lanes = hn::Lanes(d);
    const auto low = hn::LoadDup128(d, allowed.Low);
    const auto high = hn::LoadDup128(d, allowed.High);
    const auto bitOfHigh = BitOfHighNibble(d);
    const auto lineFeed = hn::Set(d, LineFeed);
    const auto ctrlZ = hn::Set(d, CtrlZ);
    const auto zero = hn::Zero(d);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t lf[MaskRoom], cz[MaskRoom], bad[MaskRoom];
        for (std::size_t o = 0; o < BlockBytes; o += lanes) {
            const auto x = hn::LoadU(d, data + BlockBytes * b + o);
            hn::StoreMaskBits(d, hn::Eq(SetBits(d, x, low, high, bitOfHigh), zero), bad + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, lineFeed), lf + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, ctrlZ), cz + o / 8);
        }
        out[b].LineFeed = LoadLittleEndian64(lf);
        out[b].CtrlZ = LoadLittleEndian64(cz);
        out[b].Bad = LoadLittleEndian64(bad);
        out[b].LineFeeds = hwy::PopCount(out[b].LineFeed);
        out[b].Unsure = 0;
    }
#endif
}

#if HWY_TARGET == HWY_AVX3_DL
// Row k - 1 holds k in every byte. Filled at compile time: a constructor
// run at start-up would be compiled for this target's instruction set and
// stop a processor without AVX-512 before Highway's dispatch gets a say.
struct TLookBacks {
    alignas(64) std::uint8_t Rows[LookBack][64];
};
constexpr TLookBacks MakeLookBacks() {
    TLookBacks rows{};
    for (int k = 1; k <= LookBack; ++k) {
        for (auto& byte : rows.Rows[k - 1]) {
            byte = static_cast<std::uint8_t>(k);
        }
    }
    return rows;
}
constexpr TLookBacks LookBackRows = MakeLookBacks();

// The repeat pass where bytes can be permuted across the whole vector
// (AVX-512 VBMI): each byte's position in its line is worked out in the
// vector, so the byte k before it is on the same line when that position
// is at least k, and the 15 comparisons stay in vector registers instead of
// taking a mask of line feeds shifted by k each.
//
// The position comes from the last line feed up to each byte: line feed
// lanes hold their index plus 64, the others 0, and a running maximum over
// the lanes spreads each line feed's value to the bytes after it. The block
// before contributes the value of its last line feed (its index there, 64
// less than here), so a line that goes on from it keeps counting. Only
// positions up to 15 matter, so four steps (shifting by 1, 2, 4 and 8
// lanes) do: a byte with no line feed among the 15 before it may get an
// older one, which only makes its position larger than 15 too.
void RepeatMasksByPosition(const std::uint8_t* HWY_RESTRICT data, std::size_t blocks,
                           const TByteSet& allowed, const TRepeatSets& sets,
                           TBlockMasks* HWY_RESTRICT out) {
    const hn::ScalableTag<std::uint8_t> d;
    const auto bitOfHigh = BitOfHighNibble(d);
    const __m512i lineFeed = _mm512_set1_epi8(static_cast<char>(LineFeed));
    const __m512i ctrlZ = _mm512_set1_epi8(static_cast<char>(CtrlZ));
    const __m512i carriageReturn = _mm512_set1_epi8(static_cast<char>(CarriageReturn));
    const __m512i lanePlus64 = hn::Iota(d, 64).raw;
    const __m512i lanePlus63 = hn::Iota(d, 63).raw;
    // Lane i of shiftUp[j] picks lane i - 2^j; the lanes below 2^j get 0.
    constexpr int Steps = 4;
    static_assert((1 << Steps) > LookBack, "the steps must reach every byte looked back to");
    __m512i shiftUp[Steps];
    __mmask64 shiftKeep[Steps];
    for (int j = 0; j < Steps; ++j) {
        shiftUp[j] =
            _mm512_sub_epi8(lanePlus64, _mm512_set1_epi8(static_cast<char>(64 + (1 << j))));
        shiftKeep[j] = ~((__mmask64{1} << (1 << j)) - 1);
    }
    const __m512i deepFrom = _mm512_set1_epi8(static_cast<char>(LookBack));
    // data starts a line: as if a line feed came just before it.
    int lastLf = 63;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint8_t* at = data + BlockBytes * b;
        const auto x = hn::LoadU(d, at);
        TBlockMasks m;
        m.Bad = hn::Not(InSet(d, x, allowed, bitOfHigh)).raw;
        const std::uint64_t onceBits = InSet(d, x, sets.Once, bitOfHigh).raw;
        const std::uint64_t moreBits = InSet(d, x, sets.More, bitOfHigh).raw;
        const __mmask64 lf = _mm512_cmpeq_epi8_mask(x.raw, lineFeed);
        m.LineFeed = lf;
        m.CtrlZ = _mm512_cmpeq_epi8_mask(x.raw, ctrlZ);
        const std::uint64_t crBits = _mm512_cmpeq_epi8_mask(x.raw, carriageReturn);

        __m512i last = _mm512_max_epu8(_mm512_maskz_mov_epi8(lf, lanePlus64),
                                       _mm512_set1_epi8(static_cast<char>(lastLf)));
        for (int j = 0; j < Steps; ++j) {
            last = _mm512_max_epu8(last,
                                   _mm512_maskz_permutexvar_epi8(shiftKeep[j], shiftUp[j], last));
        }
        // Bytes before each one on its line (255 on a line feed, which is
        // no letter and never counts).
        const __m512i position = _mm512_sub_epi8(lanePlus63, last);
        // Zero where a byte equals the one k before it on its line: their
        // difference, or-ed with how far short of k the position falls.
        __m512i least = _mm512_set1_epi8(-1);
        for (int k = 1; k <= LookBack; ++k) {
            // k in every lane, read from memory: no register to keep it in.
            const __m512i shortBy =
                _mm512_subs_epu8(_mm512_load_si512(LookBackRows.Rows[k - 1]), position);
            least = _mm512_min_epu8(
                least, _mm512_ternarylogic_epi32(_mm512_loadu_si512(at - k), x.raw, shortBy, 0xBE));
        }
        const std::uint64_t repeated = _mm512_testn_epi8_mask(least, least);
        const std::uint64_t deep = _mm512_cmpge_epu8_mask(position, deepFrom) & ~m.LineFeed;
        m.Bad |= repeated & onceBits;
        m.Unsure = ((repeated & moreBits) | deep | crBits | m.CtrlZ) & ~m.LineFeed;
        m.LineFeeds = hwy::PopCount(m.LineFeed);
        out[b] = m;
        lastLf = m.LineFeed ? 63 - __builtin_clzll(m.LineFeed) : 0;
    }
}
#endif

void ClassifyBlocksRepeatsVector(const std::uint8_t* HWY_RESTRICT data, std::size_t blocks,
                                 const TByteSet& allowed, const TRepeatSets& sets,
                                 TBlockMasks* HWY_RESTRICT out) {
#if VORTELLO_PLAIN_TARGET
    ClassifyBlocksRepeatsPlain(data, blocks, allowed, sets, out);
#elif HWY_TARGET == HWY_AVX3_DL
    RepeatMasksByPosition(data, blocks, allowed, sets, out);
#else
    const hn::ScalableTag<std::uint8_t> d;
    if (!TilesBlock(d)) {
        ClassifyBlocksRepeatsPlain(data, blocks, allowed, sets, out);
        return;
    }
    const std::size_t lanes = hn::Lanes(d);
    const auto bitOfHigh = BitOfHighNibble(d);
    const auto lineFeed = hn::Set(d, LineFeed);
    const auto ctrlZ = hn::Set(d, CtrlZ);
    const auto carriageReturn = hn::Set(d, CarriageReturn);
    // data starts a line: as if a line feed came just before it.
    std::uint64_t previousLf = std::uint64_t{1} << 63;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t lf[MaskRoom], cz[MaskRoom], cr[MaskRoom], bad[MaskRoom], once[MaskRoom],
            more[MaskRoom], same[LookBack][MaskRoom];
        for (std::size_t o = 0; o < BlockBytes; o += lanes) {
            const std::uint8_t* at = data + BlockBytes * b + o;
            const auto x = hn::LoadU(d, at);
            hn::StoreMaskBits(d, hn::Not(InSet(d, x, allowed, bitOfHigh)), bad + o / 8);
            hn::StoreMaskBits(d, InSet(d, x, sets.Once, bitOfHigh), once + o / 8);
            hn::StoreMaskBits(d, InSet(d, x, sets.More, bitOfHigh), more + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, lineFeed), lf + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, ctrlZ), cz + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, carriageReturn), cr + o / 8);
            for (int k = 1; k <= LookBack; ++k) {
                hn::StoreMaskBits(d, hn::Eq(x, hn::LoadU(d, at - k)), same[k - 1] + o / 8);
            }
        }
        TBlockMasks m;
        m.LineFeed = LoadLittleEndian64(lf);
        m.CtrlZ = LoadLittleEndian64(cz);
        m.Bad = LoadLittleEndian64(bad);
        const std::uint64_t crBits = LoadLittleEndian64(cr);
        const std::uint64_t onceBits = LoadLittleEndian64(once);
        const std::uint64_t moreBits = LoadLittleEndian64(more);
        // span: a line feed among the k + 1 bytes ending at each position,
        // so a pair k apart is on one line when its span bit is clear.
        std::uint64_t span = m.LineFeed;
        std::uint64_t repeated = 0;
        for (int k = 1; k <= LookBack; ++k) {
            span |= (m.LineFeed << k) | (previousLf >> (64 - k));
            repeated |= LoadLittleEndian64(same[k - 1]) & ~span;
        }
        // ShortLine or more into its line
        const std::uint64_t deep = ~span & ~m.LineFeed;
        m.Bad |= repeated & onceBits;
        m.Unsure = ((repeated & moreBits) | deep | crBits | m.CtrlZ) & ~m.LineFeed;
        m.LineFeeds = hwy::PopCount(m.LineFeed);
        out[b] = m;
        previousLf = m.LineFeed;
    }
#endif
}

std::size_t CompressBlockVector(const std::uint8_t* HWY_RESTRICT block, std::uint64_t keep,
                                std::uint8_t* HWY_RESTRICT out) {
#if VORTELLO_PLAIN_TARGET
    return CompressBlockPlain(block, keep, out);
#else
    const hn::ScalableTag<std::uint8_t> d;
    if (!TilesBlock(d)) {
        return CompressBlockPlain(block, keep, out);
    }
    const std::size_t lanes = hn::Lanes(d);
    // LoadMaskBits reads whole bytes of bits, lowest lane first.
    std::uint8_t bits[MaskRoom] = {};
    for (std::size_t i = 0; i < 8; ++i) {
        bits[i] = static_cast<std::uint8_t>(keep >> (8 * i));
    }
    std::size_t written = 0;
    for (std::size_t o = 0; o < BlockBytes; o += lanes) {
        const auto x = hn::LoadU(d, block + o);
        const auto mask = hn::LoadMaskBits(d, bits + o / 8);
#if HWY_TARGET == HWY_AVX3_DL
        // The byte compress straight to memory is microcode on AMD's Zen
        // cores (several times slower than this on Zen 5); into a register
        // and then a whole store is quick everywhere, and out has the room.
        hn::StoreU(hn::Compress(x, mask), d, out + written);
        written += hn::CountTrue(d, mask);
#else
        written += hn::CompressStore(x, mask, d, out + written);
#endif
    }
    return written;
#endif
}

std::size_t CompressLinesVector(const std::uint8_t* HWY_RESTRICT block, std::uint64_t lineFeed,
                                std::uint64_t ends, std::uint64_t also,
                                std::uint8_t* HWY_RESTRICT out) {
#if HWY_TARGET == HWY_AVX3_DL
    // Processors with this target have quick bit deposit and extract: the
    // ends, numbered among the line feeds, pick the line starts (the bytes
    // after the line feeds) one below, and each line is its end minus its
    // start, plus the end.
    const std::uint64_t starts = _pdep_u64(_pext_u64(ends, lineFeed) >> 1, lineFeed << 1);
    const std::uint64_t lines = (ends - starts) | ends;
#else
    const std::uint64_t lines = LineBytesPlain(lineFeed, ends);
#endif
    return CompressBlockVector(block, lines | also, out);
}

} // namespace HWY_NAMESPACE
} // namespace VectorPass
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <hwy/targets.h>

// The compiled passes, each called through the table of them that
// Highway's dispatch chooses from.
namespace VectorPass {
HWY_EXPORT(ClassifyBlocksVector);
HWY_EXPORT(ClassifyBlocksRepeatsVector);
HWY_EXPORT(CompressBlockVector);
HWY_EXPORT(CompressLinesVector);

void Classify(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
              TBlockMasks* out) {
    HWY_DYNAMIC_DISPATCH(ClassifyBlocksVector)(data, blocks, allowed, out);
}

void ClassifyRepeats(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                     const TRepeatSets& sets, TBlockMasks* out) {
    HWY_DYNAMIC_DISPATCH(ClassifyBlocksRepeatsVector)(data, blocks, allowed, sets, out);
}

// The entry of Highway's table for the chosen target (before the first
// dispatch, the entry that chooses and then calls).
TCompressLines CompressLinesFunction() {
    return &HWY_DYNAMIC_DISPATCH(CompressLinesVector);
}

std::size_t Compress(const std::uint8_t* block, std::uint64_t keep, std::uint8_t* out) {
    return HWY_DYNAMIC_DISPATCH(CompressBlockVector)(block, keep, out);
}
} // namespace VectorPass

namespace {

std::size_t CompressLinesPlain(const std::uint8_t* block, std::uint64_t lineFeed,
                               std::uint64_t ends, std::uint64_t also, std::uint8_t* out) {
    return CompressBlockPlain(block, LineBytesPlain(lineFeed, ends) | also, out);
}

// x with its bits in reverse order.
std::uint64_t ReverseBits(std::uint64_t x) {
    x = __builtin_bswap64(x);
    x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
    x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
    return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
}

} // namespace

std::size_t CompressBlock(const std::uint8_t* block, std::uint64_t keep, std::uint8_t* out) {
    return PlainScanForced() ? CompressBlockPlain(block, keep, out)
                             : VectorPass::Compress(block, keep, out);
}

// Seen from the block's end (bits reversed), each end's line runs from just
// past the end up to the next line feed, and adding a bit just past each end
// clears the run it starts. With line feeds at 2, 5 and 8 and ends at 5 and
// 8, the runs are bits 3 to 4 and 6 to 7, which with the ends make 3 to 8.
std::uint64_t LineBytesPlain(std::uint64_t lineFeed, std::uint64_t ends) {
    const std::uint64_t notLf = ~ReverseBits(lineFeed);
    const std::uint64_t endsReversed = ReverseBits(ends);
    // Every end has a line feed before it, so no run reaches past bit 63.
    const std::uint64_t runs = notLf & ~(notLf + (endsReversed << 1));
    return ReverseBits(runs | endsReversed);
}

std::size_t CompressLines(const std::uint8_t* block, std::uint64_t lineFeed, std::uint64_t ends,
                          std::uint64_t also, std::uint8_t* out) {
    return CompressLinesFunction()(block, lineFeed, ends, also, out);
}

TCompressLines CompressLinesFunction() {
    return PlainScanForced() ? &CompressLinesPlain : VectorPass::CompressLinesFunction();
}

std::size_t CompressBlockPlain(const std::uint8_t* block, std::uint64_t keep, std::uint8_t* out) {
    std::size_t written = 0;
    for (; keep != 0; keep &= keep - 1) {
        out[written++] = block[__builtin_ctzll(keep)];
    }
    return written;
}

bool PlainScanForced() {
    // Read once: the answer must not change in the middle of a scan.
    static const bool Forced = [] {
        const char* value = std::getenv("VORTELLO_PLAIN_SCAN");
        return value && std::strcmp(value, "1") == 0;
    }();
    return Forced;
}

const char* ClassifierInUse() {
    if (PlainScanForced()) {
        return "plain";
    }
    // The target the next dispatch takes; Highway's fallbacks run the plain
    // code.
    const std::int64_t best = hwy::SupportedTargets() & HWY_TARGETS;
    const std::int64_t target = best & -best;
    if (target == 0 || target == HWY_SCALAR || target == HWY_EMU128) {
        return "plain";
    }
    return hwy::TargetName(target);
}

void ClassifyBlocks(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                    TBlockMasks* out) {
    if (PlainScanForced()) {
        ClassifyBlocksPlain(data, blocks, allowed, out);
    } else {
        VectorPass::Classify(data, blocks, allowed, out);
    }
}

void ClassifyBlocksRepeats(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                           const TRepeatSets& sets, TBlockMasks* out) {
    if (PlainScanForced()) {
        ClassifyBlocksRepeatsPlain(data, blocks, allowed, sets, out);
    } else {
        VectorPass::ClassifyRepeats(data, blocks, allowed, sets, out);
    }
}
void ClassifyBlocksRepeatsPlain(const std::uint8_t* data, std::size_t blocks,
                                const TByteSet& allowed, const TRepeatSets& sets,
                                TBlockMasks* out) {
    ClassifyBlocksPlain(data, blocks, allowed, out);
    // data starts a line: as if a line feed came just before it.
    const auto isLf = [&](std::ptrdiff_t p) { return p == -1 || (p >= 0 && data[p] == LineFeed); };
    for (std::size_t b = 0; b < blocks; ++b) {
        for (unsigned i = 0; i < BlockBytes; ++i) {
            const auto p = static_cast<std::ptrdiff_t>(BlockBytes * b + i);
            const std::uint8_t x = data[p];
            if (x == LineFeed) {
                continue;
            }
            const std::uint64_t bit = std::uint64_t{1} << i;
            bool repeated = false;
            bool deep = true;
            for (int k = 1; k <= LookBack && !isLf(p - k); ++k) {
                if (data[p - k] == x) {
                    repeated = true;
                }
            }
            for (int k = 1; k <= LookBack; ++k) {
                if (isLf(p - k)) {
                    deep = false;
                }
            }
            if (repeated && sets.Once.Contains(x)) {
                out[b].Bad |= bit;
            }
            if ((repeated && sets.More.Contains(x)) || deep || x == CarriageReturn || x == CtrlZ) {
                out[b].Unsure |= bit;
            }
        }
    }
}

void ClassifyBlocksPlain(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                         TBlockMasks* out) {
    for (std::size_t b = 0; b < blocks; ++b) {
        TBlockMasks m{0, 0, 0, 0, 0};
        for (unsigned i = 0; i < BlockBytes; ++i) {
            const std::uint8_t x = data[BlockBytes * b + i];
            const std::uint64_t bit = std::uint64_t{1} << i;
            if (x == LineFeed) {
                m.LineFeed |= bit;
                ++m.LineFeeds;
            }
            if (x == CtrlZ) {
                m.CtrlZ |= bit;
            }
            if (!allowed.Contains(x)) {
                m.Bad |= bit;
            }
        }
        out[b] = m;
    }
}

#endif
