#include "search/WordSearch.h"

#include <string>

#include "search/scan/ParallelScan.h"

namespace {

// Passes on what the search keeps of the scan's hits, and counts it.
class TKeptSink : public THitSink {
  public:
    TKeptSink(const TWordQuery* query, TSeenWords* seen, THitSink& next)
        : Query(query), Seen(seen), Next(next) {}
    void Hit(std::string_view word) override {
        if ((Query && !Query->Matches(word)) || (Seen && !Seen->FirstTime(word))) {
            return;
        }
        ++Kept;
        Next.Hit(word);
    }
    std::uint64_t Kept = 0;

  private:
    const TWordQuery* Query;
    TSeenWords* Seen;
    THitSink& Next;
};

// Raised from a share's hand-over to end a split scan that was told to stop.
struct TStopped {};

// Whether the modes narrow the hits beyond the letter test on the word.
bool AnyWordMode(const TWordModes& m) {
    return m.Blanks > 0 || m.MinLetters > 0 || m.MaxLetters != ~std::size_t{0} || m.Exact ||
           m.HasPattern || m.Chars || m.IgnoreCase || m.Alphabet;
}

} // namespace

TWordSearch::TWordSearch(const TSearchOptions& options, TDictFile& file)
    : TWordSearch(options.Word, WordModesOf(options), HasWordMode(options), options.Unique, file) {}

TWordSearch::TWordSearch(std::string_view word, const TWordModes& modes, bool unique,
                         TDictFile& file)
    : TWordSearch(word, modes, AnyWordMode(modes), unique, file) {}

TWordSearch::TWordSearch(std::string_view word, const TWordModes& modes, bool anyMode, bool unique,
                         TDictFile& file)
    : File(file), Query(std::string(word), modes), Unique(unique) {
    ScanWord = anyMode ? Query.ScanSource() : std::string(word);
    if (anyMode) {
        Limit = Query.OutsideLimit();
    }
    Judged = anyMode && !(Limit && Limit->Decides);
}

std::uint64_t TWordSearch::Run(const TWordSearchPace& pace, THitSink& sink, const TGoOn& goOn) {
    if (pace.Workers > 0) {
        RunShares(pace, sink, goOn);
    } else {
        RunSlices(pace, sink, goOn);
    }
    return HitCount;
}

void TWordSearch::RunSlices(const TWordSearchPace& pace, THitSink& sink, const TGoOn& goOn) {
    Scanner.emplace(ScanWord, File, pace.BufferBytes ? pace.BufferBytes : TWordScanner::BufferSize);
    if (Limit) {
        Scanner->LimitOutside(*Limit);
    }
    // With 1000 lines a slice and 4 MiB, a dictionary of short lines ends a
    // slice every 1000 lines; one of a few huge lines ends one every 4 MiB
    // or so, and the next slice still ends at line 1000 (not 1000 lines
    // after the cut).
    std::uint64_t linesSince = 0;
    std::uint64_t bytesSince = 0;
    bool more = true;
    while (more) {
        const std::uint64_t linesBefore = Scanner->Lines();
        const std::uint64_t bytesBefore = Scanner->BytesRead();
        more = ScanSlice(pace.SliceLines - linesSince, pace.SliceBytes - bytesSince, sink);
        linesSince += Scanner->Lines() - linesBefore;
        bytesSince += Scanner->BytesRead() - bytesBefore;
        const bool linesDue = linesSince == pace.SliceLines;
        if (linesDue || (more && bytesSince >= pace.SliceBytes)) {
            if (goOn && !goOn(Scanner->BytesRead())) {
                return;
            }
            if (linesDue) {
                linesSince = 0;
            }
            bytesSince = 0;
        }
    }
}

bool TWordSearch::ScanSlice(std::uint64_t maxLines, std::uint64_t maxBytes, THitSink& sink) {
    if (!Judged && !Unique) {
        const std::uint64_t before = Scanner->Hits();
        const bool more = Scanner->Scan(maxLines, sink, maxBytes);
        HitCount += Scanner->Hits() - before;
        return more;
    }
    if (!Unique) {
        // The query tests the scan's hits a batch at a time.
        TFilterSink judged(Query.Filter(), sink);
        const bool more = Scanner->Scan(maxLines, judged, maxBytes);
        HitCount += judged.Passed();
        return more;
    }
    TKeptSink kept(Judged ? &Query : nullptr, &Seen, sink);
    const bool more = Scanner->Scan(maxLines, kept, maxBytes);
    HitCount += kept.Kept;
    return more;
}

void TWordSearch::RunShares(const TWordSearchPace& pace, THitSink& sink, const TGoOn& goOn) {
    TParallelScan::TOptions options;
    options.Workers = pace.Workers;
    options.SegmentBytes = pace.ShareBytes;
    // Repeats are told apart on this thread, from the hits themselves.
    options.KeepHits = pace.KeepHits || Unique;
    TParallelScan scan(ScanWord, File, options);
    if (Limit) {
        scan.LimitOutside(*Limit);
    }
    if (Judged) {
        // Each share tests its hits on its own thread, with a copy of the
        // query of its own.
        scan.SetFilter(Query.FilterMaker());
    }
    // Repeats are told apart here, in dictionary order: the first of
    // them may lie in any share.
    std::string kept;
    const std::uint64_t before = HitCount;
    try {
        scan.Run(
            [&](std::string_view lines) {
                ++ShareCount;
                if (Unique) {
                    kept.clear();
                    ForEachLine(lines, [&](std::string_view word) {
                        if (Seen.FirstTime(word)) {
                            kept.append(word);
                            kept += '\n';
                            ++HitCount;
                        }
                    });
                    lines = kept;
                } else {
                    HitCount = before + scan.HitsHandedOver();
                }
                if (!lines.empty() && pace.KeepHits) {
                    sink.HitLines(lines);
                }
            },
            [&](std::int64_t bytesDone) {
                if (goOn && !goOn(static_cast<std::uint64_t>(bytesDone))) {
                    throw TStopped();
                }
            });
    } catch (const TStopped&) {
    }
}
