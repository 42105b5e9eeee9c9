#pragma once
// Scans a large regular file on several threads at once, a segment each,
// and hands the segments' hits back in dictionary order.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "search/scan/DictScan.h"

// Segment k holds the lines that start in bytes [k, k + 1) times the
// segment size. A line longer than a segment belongs to the segment it
// starts in, which reads it to its end; the segments it covers hold no line
// and learn so from that segment's end without reading, so every byte is
// read about once, whatever the lengths of the lines. Only a bounded window
// of segments is in flight: memory does not grow with the file.
class TParallelScan {
  public:
    struct TOptions {
        unsigned Workers = 2;
        // Nominal size of a segment; each really starts at a line start.
        std::int64_t SegmentBytes = 2 << 20;
        // Whether hits are kept (as lines ending in LF) or only counted.
        bool KeepHits = true;
    };
    using TFilter = THitFilter;

    // file must be a regular file (Size() >= 0), read from its first byte.
    TParallelScan(std::string_view sourceWord, const TDictFile& file, TOptions options);

    // Adds a further test of the scan's hits: every segment makes a filter
    // of its own with makeFilter, on its worker's thread, and only the hits
    // that pass it are kept and counted.
    void SetFilter(std::function<TFilter()> makeFilter) { MakeFilter = std::move(makeFilter); }
    // Bounds the bytes outside a set on every segment's scanner (see
    // TLineEngine::LimitOutside).
    void LimitOutside(const TOutsideLimit& limit) { Outside = limit; }

    // Scans the file. consume receives, in order and on the calling thread,
    // the hits of each segment (each hit followed by LF; empty when hits are
    // not kept); progress the bytes done so far. Raises what a worker raised.
    // Returns the number of hits.
    std::uint64_t Run(const std::function<void(std::string_view hits)>& consume,
                      const std::function<void(std::int64_t bytesDone)>& progress);
    // While Run runs: the hits handed to consume so far, those of the
    // segment it is given included. Counted on the workers' threads, so a
    // consumer need not count the lines again.
    std::uint64_t HitsHandedOver() const { return HandedOver; }

  private:
    std::string Source;
    const TDictFile& File;
    TOptions Options;
    std::function<TFilter()> MakeFilter;
    std::optional<TOutsideLimit> Outside;
    std::uint64_t HandedOver = 0;
};

// The workers worth starting to scan file from its first byte: none when it
// is not a regular file of 16 MiB or more, or the processor has one core;
// else one a core, up to 4 (beyond, they share the memory's bandwidth).
unsigned ParallelScanWorkers(const TDictFile& file);

// The first line start in [from, to) (0, or the byte after a line feed), or
// -1 when no line starts there. Reads no byte past to - 1.
std::int64_t FirstLineStartIn(const TDictFile& file, std::int64_t from, std::int64_t to);
