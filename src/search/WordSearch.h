#pragma once
// The single-word search, the only one the window, vortello-find, the tests
// and the fuzzer run. It decides what the scan runs on and what judges its
// hits: without a word mode the letter test on the word alone decides; with
// one the scan runs on the query's ScanSource, its block masks bounded by
// the query's OutsideLimit, and the query judges what the scan lets through
// unless that bound decides alone. With each word once (Unique) a repeated
// hit passes only where it first comes in the dictionary.
//
// It runs on the calling thread a slice at a time, or splits the file into
// shares scanned on worker threads at once (TParallelScan) and hands their
// hits over in dictionary order: the caller chooses (TWordSearchPace). After
// each slice or share it asks the caller whether to go on.

#include "search/SearchOptions.h"
#include "search/scan/DictScan.h"
#include "search/scan/ParallelScan.h"
#include "search/words/SeenWords.h"
#include "search/words/WordModes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// How a word search runs.
struct TWordSearchPace {
    // Worker threads that scan shares of the file at once; 0 scans it on
    // the calling thread, in slices. Only a regular file read from its
    // first byte may be split (see ParallelScanWorkers).
    unsigned Workers = 0;
    // The nominal size of a share.
    std::int64_t ShareBytes = TParallelScan::TOptions().SegmentBytes;
    // A slice of a scan on the calling thread ends after SliceLines lines,
    // or at a line's end once SliceBytes were read since the last slice
    // that ended on SliceLines (so those stay where they are).
    std::uint64_t SliceLines = ~std::uint64_t{0};
    std::uint64_t SliceBytes = ~std::uint64_t{0};
    // Whether the sink wants the hits or only their number (Hits()).
    bool KeepHits = true;
    // The read buffer of a scan on the calling thread; 0 for the usual.
    std::size_t BufferBytes = 0;
};

// Asked after each slice or share, with the bytes read so far, once the
// sink has its hits; false stops the search there.
using TGoOn = std::function<bool(std::uint64_t bytesRead)>;

class TWordSearch {
  public:
    // Raises EWordQueryError for a pattern the query cannot take (see
    // SearchOptionsError, which says so before a search starts).
    TWordSearch(const TSearchOptions& options, TDictFile& file);
    // The same for a word and its modes as the query takes them.
    TWordSearch(std::string_view word, const TWordModes& modes, bool unique, TDictFile& file);

    // Scans the file to its end, or until goOn says stop, giving the hits
    // to sink: on the calling thread through Hit, Hits or line bytes; from
    // shares through HitLines, on the calling thread too. Returns Hits().
    // What the scan or goOn raises ends the search and passes on; the hits
    // of the lines before stay given.
    std::uint64_t Run(const TWordSearchPace& pace, THitSink& sink, const TGoOn& goOn = nullptr);

    // The lines read on the calling thread (0 for a split scan).
    std::uint64_t Lines() const { return Scanner ? Scanner->Lines() : 0; }
    // The hits given to the sink so far (counted, not given, without KeepHits).
    std::uint64_t Hits() const { return HitCount; }
    // The shares of the file handed over by a split scan.
    std::uint64_t Shares() const { return ShareCount; }
    // The number of letters of a hit, as the options count them.
    std::size_t Letters(std::string_view text) const { return Query.Letters(text); }
    // The score of a hit in the options' alphabet.
    std::int64_t Score(std::string_view text) const { return Query.Score(text); }

  private:
    TWordSearch(std::string_view word, const TWordModes& modes, bool anyMode, bool unique,
                TDictFile& file);
    void RunSlices(const TWordSearchPace& pace, THitSink& sink, const TGoOn& goOn);
    bool ScanSlice(std::uint64_t maxLines, std::uint64_t maxBytes, THitSink& sink);
    void RunShares(const TWordSearchPace& pace, THitSink& sink, const TGoOn& goOn);

    TDictFile& File;
    TWordQuery Query;
    std::string ScanWord;
    std::optional<TOutsideLimit> Limit;
    bool Judged; // the query tests the scan's hits
    bool Unique;
    TSeenWords Seen;
    std::optional<TWordScanner> Scanner;
    std::uint64_t HitCount = 0;
    std::uint64_t ShareCount = 0;
};
