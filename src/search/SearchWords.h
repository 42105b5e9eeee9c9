#pragma once
// The window's searches: a word search (TWordSearch) or the phrase search
// over a dictionary, reporting to a host that runs its events between two
// stretches of the search and may stop it there.

#include "search/SearchOptions.h"
#include "search/WordSearch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lines read between two progress reports.
constexpr int SearchReportInterval = 1000;
// Bytes read after which a report comes even when fewer lines were read, so
// that the window stays responsive on a dictionary of few, huge lines.
constexpr std::uint64_t SearchReportBytes = 4 << 20;

// What the scan needs from whoever runs it.
class TSearchHost {
  public:
    virtual ~TSearchHost() = default;
    // The word field's current text; read once per scan.
    virtual std::string ReadSourceWord() = 0;
    virtual void ClearResults() = 0;
    virtual void AddResult(std::string_view word) = 0;
    // The hits of a stretch of the scan, each followed by a line feed (no
    // hit holds one), in the order found; they come before the report of
    // that stretch. By default each goes to AddResult; a host that keeps
    // hits as lines, as the finder's tally does, takes them at once.
    virtual void AddResults(std::string_view lines);
    virtual void ShowWordCount(std::int64_t hits) = 0;
    // Runs all pending window events; false stops the search there. The
    // search goes on only between two calls, so a stop request needs no
    // lock: it is read after each report (which may come inside a long
    // line) and nowhere else.
    virtual bool ProcessMessages() = 0;
};

// What a search did: the hits the host was told of last, and the shares of
// the file a split scan handed over (0 when it ran on the calling thread).
struct TSearchDone {
    std::int64_t Hits = 0;
    std::uint64_t Shares = 0;
};

// Scans dictFileName on the calling thread for the host's word, letters as
// bytes, reporting every SearchReportInterval lines. Raises EInOutError
// when the file cannot be opened or read.
TSearchDone SearchWords(const std::string& dictFileName, TSearchHost& host);

// Whether a word search with options splits its file: by default as the
// finder does (ParallelScanWorkers); a test may set the workers, which then
// split any regular file, and the size of a share.
struct TSearchSplit {
    std::optional<unsigned> Workers;
    std::int64_t ShareBytes = TWordSearchPace().ShareBytes;
};

// The same with the single-word modes of options (its Word is the host's
// source word); the options pass SearchOptionsError and are not phrases.
// Raises EWordQueryError for a pattern the query cannot take. A regular
// file of 16 MiB or more is scanned on several threads as the finder scans
// it (see ParallelScanWorkers); the host then takes the hits and runs its
// events once a share of the file is done, every few milliseconds.
TSearchDone SearchWords(const std::string& dictFileName, TSearchOptions options, TSearchHost& host,
                        const TSearchSplit& split = TSearchSplit());

// Milliseconds between two reports of a phrase search, whether phrases come
// or not.
constexpr int PhraseReportMs = 20;

// The phrase anagrams of the host's source word under options, in the order
// vortello-find --phrases gives them: each phrase its words one space apart,
// as one hit. Reports at the first phrase and then every PhraseReportMs,
// while the dictionary is read too.
TSearchDone SearchPhrases(const std::string& dictFileName, TSearchOptions options,
                          TSearchHost& host);
