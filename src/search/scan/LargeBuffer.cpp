/*
 * Pairs aligned_alloc with a deleter that calls free, so the returned pointer owns its block.
 */
#include "search/scan/LargeBuffer.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

void TFreeLarge::operator()(std::uint8_t* p) const {
    std::free(p);
}

TLargeBuffer AllocateLarge(std::size_t bytes, std::size_t* usable) {
    constexpr std::size_t HugePage = 2 << 20;
    const bool large = bytes >= LargeFrom;
    const std::size_t step = large ? HugePage : 64;
    // Rounded up because aligned_alloc wants a multiple of the alignment: 100 bytes become 128,
    // 300 KiB become 2 MiB.
    const std::size_t size = (bytes + step - 1) / step * step;
    void* memory = std::aligned_alloc(step, size);
    if (!memory) {
        throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the memory works the same.
    if (large) {
        ::madvise(memory, size, MADV_HUGEPAGE);
    }
#endif
    // Left untouched when the allocation throws.
    if (usable) {
        *usable = size;
    }
    return TLargeBuffer(static_cast<std::uint8_t*>(memory));
}
