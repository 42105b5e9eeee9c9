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

} // namespace

TWordSearch::TWordSearch(const TSearchOptions& options, TDictFile& file)
    : File(file), Query(options.Word, WordModesOf(options)), Unique(options.Unique) {
    const bool anyMode = HasWordMode(options);
    ScanWord = anyMode ? Query.ScanSource() : options.Word;
    if (anyMode) {
        Limit = Query.OutsideLimit();
    }
    Judged = anyMode && !(Limit && Limit->Decides);
}

bool TWordSearch::Scan(std::uint64_t maxLines, THitSink& sink, std::uint64_t maxBytes) {
    if (!Scanner) {
        Scanner.emplace(ScanWord, File);
        if (Limit) {
            Scanner->LimitOutside(*Limit);
        }
    }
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
    TKeptSink kept(Judged ? &Query : nullptr, Unique ? &Seen : nullptr, sink);
    const bool more = Scanner->Scan(maxLines, kept, maxBytes);
    HitCount += kept.Kept;
    return more;
}

void TWordSearch::ScanSplit(unsigned workers,
                            const std::function<void(std::string_view lines)>& consume) {
    TParallelScan::TOptions options;
    options.Workers = workers;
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
    scan.Run(
        [&](std::string_view lines) {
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
            consume(lines);
        },
        [](std::int64_t) {});
}
