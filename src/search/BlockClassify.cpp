// Compiled once per vector unit by Highway; the best one present is chosen
// when the program runs, so the same binary works on older processors.
#include "search/BlockClassify.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Mask bytes become 64-bit masks in memory order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "written for little-endian machines");

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "search/BlockClassify.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vortello {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// StoreMaskBits may write 8 bytes wherever it is pointed, whatever the
// number of lanes, and the stores of a block start up to 7 bytes into its
// 8 mask bytes.
constexpr std::size_t kMaskRoom = 8 + 8;

// Lane i holds bit (i & 7): the bit a byte's high nibble selects in a row.
template <class D> HWY_INLINE hn::Vec<D> BitOfHighNibble(D d) {
    alignas(16) static const std::uint8_t kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                       1, 2, 4, 8, 16, 32, 64, 128};
    return hn::LoadDup128(d, kBits);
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

void ClassifyBlocksVector(const std::uint8_t* HWY_RESTRICT data, std::size_t blocks,
                          const TByteSet& allowed, TBlockMasks* HWY_RESTRICT out) {
#if HWY_TARGET == HWY_SCALAR
    ClassifyBlocksPlain(data, blocks, allowed, out);
#else
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    if (lanes < 8 || 64 % lanes != 0) {
        ClassifyBlocksPlain(data, blocks, allowed, out);
        return;
    }
    const auto low = hn::LoadDup128(d, allowed.low);
    const auto high = hn::LoadDup128(d, allowed.high);
    const auto bitOfHigh = BitOfHighNibble(d);
    const auto lineFeed = hn::Set(d, '\n');
    const auto ctrlZ = hn::Set(d, 26);
    const auto zero = hn::Zero(d);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t lf[kMaskRoom], cz[kMaskRoom], bad[kMaskRoom];
        for (std::size_t o = 0; o < 64; o += lanes) {
            const auto x = hn::LoadU(d, data + 64 * b + o);
            hn::StoreMaskBits(d, hn::Eq(SetBits(d, x, low, high, bitOfHigh), zero), bad + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, lineFeed), lf + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, ctrlZ), cz + o / 8);
        }
        std::memcpy(&out[b].lineFeed, lf, 8);
        std::memcpy(&out[b].ctrlZ, cz, 8);
        std::memcpy(&out[b].bad, bad, 8);
        out[b].lineFeeds = hwy::PopCount(out[b].lineFeed);
        out[b].unsure = 0;
    }
#endif
}

void ClassifyBlocksRepeatsVector(const std::uint8_t* HWY_RESTRICT data, std::size_t blocks,
                                 const TByteSet& allowed, const TRepeatSets& sets,
                                 TBlockMasks* HWY_RESTRICT out) {
#if HWY_TARGET == HWY_SCALAR
    ClassifyBlocksRepeatsPlain(data, blocks, allowed, sets, out);
#else
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    if (lanes < 8 || 64 % lanes != 0) {
        ClassifyBlocksRepeatsPlain(data, blocks, allowed, sets, out);
        return;
    }
    const auto bitOfHigh = BitOfHighNibble(d);
    const auto allowedLow = hn::LoadDup128(d, allowed.low);
    const auto allowedHigh = hn::LoadDup128(d, allowed.high);
    const auto onceLow = hn::LoadDup128(d, sets.once.low);
    const auto onceHigh = hn::LoadDup128(d, sets.once.high);
    const auto moreLow = hn::LoadDup128(d, sets.more.low);
    const auto moreHigh = hn::LoadDup128(d, sets.more.high);
    const auto lineFeed = hn::Set(d, '\n');
    const auto ctrlZ = hn::Set(d, 26);
    const auto carriageReturn = hn::Set(d, '\r');
    const auto zero = hn::Zero(d);
    // data starts a line: as if a line feed came just before it.
    std::uint64_t previousLf = std::uint64_t{1} << 63;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t lf[kMaskRoom], cz[kMaskRoom], cr[kMaskRoom], bad[kMaskRoom], once[kMaskRoom],
            more[kMaskRoom], same[15][kMaskRoom];
        for (std::size_t o = 0; o < 64; o += lanes) {
            const std::uint8_t* at = data + 64 * b + o;
            const auto x = hn::LoadU(d, at);
            hn::StoreMaskBits(d, hn::Eq(SetBits(d, x, allowedLow, allowedHigh, bitOfHigh), zero),
                              bad + o / 8);
            hn::StoreMaskBits(d, hn::Ne(SetBits(d, x, onceLow, onceHigh, bitOfHigh), zero),
                              once + o / 8);
            hn::StoreMaskBits(d, hn::Ne(SetBits(d, x, moreLow, moreHigh, bitOfHigh), zero),
                              more + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, lineFeed), lf + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, ctrlZ), cz + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, carriageReturn), cr + o / 8);
            for (int k = 1; k <= 15; ++k)
                hn::StoreMaskBits(d, hn::Eq(x, hn::LoadU(d, at - k)), same[k - 1] + o / 8);
        }
        TBlockMasks m;
        std::uint64_t crBits, onceBits, moreBits;
        std::memcpy(&m.lineFeed, lf, 8);
        std::memcpy(&m.ctrlZ, cz, 8);
        std::memcpy(&m.bad, bad, 8);
        std::memcpy(&crBits, cr, 8);
        std::memcpy(&onceBits, once, 8);
        std::memcpy(&moreBits, more, 8);
        // span: a line feed among the k + 1 bytes ending at each position,
        // so a pair k apart is on one line when its span bit is clear.
        std::uint64_t span = m.lineFeed;
        std::uint64_t repeated = 0;
        for (int k = 1; k <= 15; ++k) {
            std::uint64_t sameBits;
            std::memcpy(&sameBits, same[k - 1], 8);
            span |= (m.lineFeed << k) | (previousLf >> (64 - k));
            repeated |= sameBits & ~span;
        }
        const std::uint64_t deep = ~span & ~m.lineFeed; // 16 or more into its line
        m.bad |= repeated & onceBits;
        m.unsure = ((repeated & moreBits) | deep | crBits | m.ctrlZ) & ~m.lineFeed;
        m.lineFeeds = hwy::PopCount(m.lineFeed);
        out[b] = m;
        previousLf = m.lineFeed;
    }
#endif
}

} // namespace HWY_NAMESPACE
} // namespace vortello
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vortello {

namespace {

bool CpuHas(std::initializer_list<const char*> features) {
    for (const char* f : features) {
        // __builtin_cpu_supports wants a literal; these are the names the
        // vector code below is compiled for.
        const std::string name = f;
        bool has = false;
#define VORTELLO_FEATURE(literal)                                                                  \
    if (name == literal)                                                                           \
        has = __builtin_cpu_supports(literal);
        VORTELLO_FEATURE("sse2")
        VORTELLO_FEATURE("ssse3")
        VORTELLO_FEATURE("sse4.1")
        VORTELLO_FEATURE("sse4.2")
        VORTELLO_FEATURE("pclmul")
        VORTELLO_FEATURE("aes")
        VORTELLO_FEATURE("avx")
        VORTELLO_FEATURE("avx2")
        VORTELLO_FEATURE("bmi")
        VORTELLO_FEATURE("bmi2")
        VORTELLO_FEATURE("fma")
        VORTELLO_FEATURE("avx512f")
        VORTELLO_FEATURE("avx512vl")
        VORTELLO_FEATURE("avx512dq")
        VORTELLO_FEATURE("avx512bw")
#undef VORTELLO_FEATURE
        if (name == "f16c") {
            unsigned a = 0, b = 0, c = 0, d = 0;
            has = __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C);
        }
        if (!has)
            return false;
    }
    return true;
}

// The vector units this machine has, best first, then the plain code.
// Chosen here rather than through Highway's own dispatch, whose library
// measures its timer when it is loaded: several milliseconds at every start
// of a program that otherwise runs for a few dozen.
std::vector<TClassifier> FindClassifiers() {
    std::vector<TClassifier> found;
#if HWY_ARCH_X86
    __builtin_cpu_init();
#if HWY_TARGETS & HWY_AVX3
    if (CpuHas({"sse2", "ssse3", "sse4.1", "sse4.2", "pclmul", "aes", "avx", "avx2", "bmi", "bmi2",
                "fma", "f16c", "avx512f", "avx512vl", "avx512dq", "avx512bw"}))
        found.push_back(
            {"AVX3", &N_AVX3::ClassifyBlocksVector, &N_AVX3::ClassifyBlocksRepeatsVector});
#endif
#if HWY_TARGETS & HWY_AVX2
    if (CpuHas({"sse2", "ssse3", "sse4.1", "sse4.2", "pclmul", "aes", "avx", "avx2", "bmi", "bmi2",
                "fma", "f16c"}))
        found.push_back(
            {"AVX2", &N_AVX2::ClassifyBlocksVector, &N_AVX2::ClassifyBlocksRepeatsVector});
#endif
#if HWY_TARGETS & HWY_SSE4
    if (CpuHas({"sse2", "ssse3", "sse4.1", "sse4.2", "pclmul", "aes"}))
        found.push_back(
            {"SSE4", &N_SSE4::ClassifyBlocksVector, &N_SSE4::ClassifyBlocksRepeatsVector});
#endif
#if HWY_TARGETS & HWY_SSSE3
    if (CpuHas({"sse2", "ssse3"}))
        found.push_back(
            {"SSSE3", &N_SSSE3::ClassifyBlocksVector, &N_SSSE3::ClassifyBlocksRepeatsVector});
#endif
#endif
    found.push_back({"plain", &ClassifyBlocksPlain, &ClassifyBlocksRepeatsPlain});
    return found;
}

const TClassifier& Best() {
    static const TClassifier best = FindClassifiers().front();
    return best;
}

} // namespace

std::vector<TClassifier> AvailableClassifiers() {
    return FindClassifiers();
}

void ClassifyBlocks(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                    TBlockMasks* out) {
    Best().classify(data, blocks, allowed, out);
}

void ClassifyBlocksRepeats(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                           const TRepeatSets& sets, TBlockMasks* out) {
    Best().repeats(data, blocks, allowed, sets, out);
}

void ClassifyBlocksRepeatsPlain(const std::uint8_t* data, std::size_t blocks,
                                const TByteSet& allowed, const TRepeatSets& sets,
                                TBlockMasks* out) {
    ClassifyBlocksPlain(data, blocks, allowed, out);
    // data starts a line: as if a line feed came just before it.
    const auto isLf = [&](std::ptrdiff_t p) { return p == -1 || (p >= 0 && data[p] == '\n'); };
    for (std::size_t b = 0; b < blocks; ++b) {
        for (unsigned i = 0; i < 64; ++i) {
            const auto p = static_cast<std::ptrdiff_t>(64 * b + i);
            const std::uint8_t x = data[p];
            if (x == '\n')
                continue;
            const std::uint64_t bit = std::uint64_t{1} << i;
            bool repeated = false;
            bool deep = true;
            for (int k = 1; k <= 15 && !isLf(p - k); ++k) {
                if (data[p - k] == x)
                    repeated = true;
            }
            for (int k = 1; k <= 15; ++k) {
                if (isLf(p - k))
                    deep = false;
            }
            if (repeated && sets.once.Contains(x))
                out[b].bad |= bit;
            if ((repeated && sets.more.Contains(x)) || deep || x == '\r' || x == 26)
                out[b].unsure |= bit;
        }
    }
}

void ClassifyBlocksPlain(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                         TBlockMasks* out) {
    for (std::size_t b = 0; b < blocks; ++b) {
        TBlockMasks m{0, 0, 0, 0, 0};
        for (unsigned i = 0; i < 64; ++i) {
            const std::uint8_t x = data[64 * b + i];
            const std::uint64_t bit = std::uint64_t{1} << i;
            if (x == '\n') {
                m.lineFeed |= bit;
                ++m.lineFeeds;
            }
            if (x == 26)
                m.ctrlZ |= bit;
            if (!allowed.Contains(x))
                m.bad |= bit;
        }
        out[b] = m;
    }
}

} // namespace vortello
#endif
