#pragma once
// A single-word search as TSearchOptions describe it, run a slice at a time
// as TWordScanner runs, for a host that reports between slices (the window).
// It takes the steps vortello-find takes on one core: with a word mode the
// scan runs on the query's ScanSource, its block masks bounded by the
// query's OutsideLimit, and the query judges what the scan lets through
// unless that bound decides alone; without one the scan alone decides. With
// Unique a repeated hit passes only the first time. A large regular file may
// instead be scanned on several threads at once (ScanSplit), as the finder
// scans it.

#include "search/SearchOptions.h"
#include "search/scan/DictScan.h"
#include "search/words/SeenWords.h"
#include "search/words/WordModes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TWordSearch {
  public:
    // Raises EWordQueryError for a pattern the query cannot take (see
    // SearchOptionsError, which says so before a search starts).
    TWordSearch(const TSearchOptions& options, TDictFile& file);

    // As TWordScanner::Scan; the hits go to sink.
    bool Scan(std::uint64_t maxLines, THitSink& sink, std::uint64_t maxBytes = ~std::uint64_t{0});

    // Scans the whole file on workers threads (see TParallelScan and
    // ParallelScanWorkers), instead of Scan. consume receives, on the
    // calling thread and in dictionary order, the hits kept of each share
    // of the file, each followed by LF; Hits() counts them when consume is
    // called. An exception consume raises ends the scan and passes on.
    void ScanSplit(unsigned workers, const std::function<void(std::string_view lines)>& consume);

    std::uint64_t Lines() const { return Scanner ? Scanner->Lines() : 0; }
    std::uint64_t BytesRead() const { return Scanner ? Scanner->BytesRead() : 0; }
    // The hits given to the sinks so far.
    std::uint64_t Hits() const { return HitCount; }
    // The number of letters of a hit, as the options count them.
    std::size_t Letters(std::string_view text) const { return Query.Letters(text); }

  private:
    TDictFile& File;
    TWordQuery Query;
    std::string ScanWord;
    std::optional<TOutsideLimit> Limit;
    bool Judged; // the query tests the scan's hits
    bool Unique;
    TSeenWords Seen;
    std::optional<TWordScanner> Scanner; // made by the first Scan
    std::uint64_t HitCount = 0;
};
