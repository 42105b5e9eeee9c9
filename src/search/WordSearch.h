#pragma once
// A single-word search as TSearchOptions describe it, run a slice at a time
// as TWordScanner runs, for a host that reports between slices (the window).
// It takes the steps vortello-find takes on one core: with a word mode the
// scan runs on the query's ScanSource, its block masks bounded by the
// query's OutsideLimit, and the query judges what the scan lets through
// unless that bound decides alone; without one the scan alone decides. With
// Unique a repeated hit passes only the first time.

#include "search/SearchOptions.h"
#include "search/scan/DictScan.h"
#include "search/words/SeenWords.h"
#include "search/words/WordModes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

class TWordSearch {
  public:
    // Raises EWordQueryError for a pattern the query cannot take (see
    // SearchOptionsError, which says so before a search starts).
    TWordSearch(const TSearchOptions& options, TDictFile& file);

    // As TWordScanner::Scan; the hits go to sink.
    bool Scan(std::uint64_t maxLines, THitSink& sink, std::uint64_t maxBytes = ~std::uint64_t{0});

    std::uint64_t Lines() const { return Scanner->Lines(); }
    std::uint64_t BytesRead() const { return Scanner->BytesRead(); }
    // The hits given to the sinks so far.
    std::uint64_t Hits() const { return HitCount; }
    // The number of letters of a hit, as the options count them.
    std::size_t Letters(std::string_view text) const { return Query.Letters(text); }

  private:
    TWordQuery Query;
    bool Judged; // the query tests the scan's hits
    bool Unique;
    TSeenWords Seen;
    std::optional<TWordScanner> Scanner;
    std::uint64_t HitCount = 0;
};
