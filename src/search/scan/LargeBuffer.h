#pragma once
// Memory for the scan's large buffers, which are written soon after they
// are made.

#include <cstddef>
#include <cstdint>
#include <memory>

struct TFreeLarge {
    void operator()(std::uint8_t* p) const;
};
using TLargeBuffer = std::unique_ptr<std::uint8_t[], TFreeLarge>;

// At least bytes of memory, aligned to 64 bytes; usable (when given) gets
// how many bytes it really holds. A buffer of LargeFrom bytes or more is
// aligned to 2 MiB, takes whole 2 MiB steps, and the system is asked to
// back it with huge pages: its first writes then cost one page fault for
// 2 MiB instead of one for each 4 KiB. Where faults are dear (in a virtual
// machine, about 20 us each) that is several percent of a scan. Raises
// std::bad_alloc.
TLargeBuffer AllocateLarge(std::size_t bytes, std::size_t* usable = nullptr);

constexpr std::size_t LargeFrom = 256 * 1024;
