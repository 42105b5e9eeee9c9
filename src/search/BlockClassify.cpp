// Compiled once per vector unit by Highway; the best one present is chosen
// when the program runs, so the same binary works on older processors.
#include "BlockClassify.h"

#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "BlockClassify.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vortello {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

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
    alignas(16) static const std::uint8_t kBitOfHighNibble[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                                  1, 2, 4, 8, 16, 32, 64, 128};
    const auto low = hn::LoadDup128(d, allowed.low);
    const auto high = hn::LoadDup128(d, allowed.high);
    const auto bitOfHigh = hn::LoadDup128(d, kBitOfHighNibble);
    // An index with bit 7 set looks up 0: the low row answers for bytes
    // below 128, the high row (after flipping bit 7) for the others.
    const auto indexMask = hn::Set(d, 0x8F);
    const auto topBit = hn::Set(d, 0x80);
    const auto lineFeed = hn::Set(d, '\n');
    const auto ctrlZ = hn::Set(d, 26);
    const auto zero = hn::Zero(d);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t lf[8], cz[8], bad[8];
        for (std::size_t o = 0; o < 64; o += lanes) {
            const auto x = hn::LoadU(d, data + 64 * b + o);
            const auto row =
                hn::Or(hn::TableLookupBytesOr0(low, hn::And(x, indexMask)),
                       hn::TableLookupBytesOr0(high, hn::And(hn::Xor(x, topBit), indexMask)));
            const auto bit = hn::TableLookupBytes(bitOfHigh, hn::ShiftRight<4>(x));
            hn::StoreMaskBits(d, hn::Eq(hn::And(row, bit), zero), bad + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, lineFeed), lf + o / 8);
            hn::StoreMaskBits(d, hn::Eq(x, ctrlZ), cz + o / 8);
        }
        std::memcpy(&out[b].lineFeed, lf, 8);
        std::memcpy(&out[b].ctrlZ, cz, 8);
        std::memcpy(&out[b].bad, bad, 8);
        out[b].lineFeeds = hwy::PopCount(out[b].lineFeed);
    }
#endif
}

} // namespace HWY_NAMESPACE
} // namespace vortello
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vortello {

HWY_EXPORT(ClassifyBlocksVector);

void ClassifyBlocks(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                    TBlockMasks* out) {
    HWY_DYNAMIC_DISPATCH(ClassifyBlocksVector)(data, blocks, allowed, out);
}

void ClassifyBlocksPlain(const std::uint8_t* data, std::size_t blocks, const TByteSet& allowed,
                         TBlockMasks* out) {
    for (std::size_t b = 0; b < blocks; ++b) {
        TBlockMasks m{0, 0, 0, 0};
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
