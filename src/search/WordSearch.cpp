#include "search/WordSearch.h"

#include <string>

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
    : Query(options.Word, WordModesOf(options)), Unique(options.Unique) {
    const bool anyMode = HasWordMode(options);
    const std::optional<TOutsideLimit> limit =
        anyMode ? Query.OutsideLimit() : std::optional<TOutsideLimit>();
    Judged = anyMode && !(limit && limit->Decides);
    Scanner.emplace(anyMode ? Query.ScanSource() : options.Word, file);
    if (limit) {
        Scanner->LimitOutside(*limit);
    }
}

bool TWordSearch::Scan(std::uint64_t maxLines, THitSink& sink, std::uint64_t maxBytes) {
    if (!Judged && !Unique) {
        const std::uint64_t before = Scanner->Hits();
        const bool more = Scanner->Scan(maxLines, sink, maxBytes);
        HitCount += Scanner->Hits() - before;
        return more;
    }
    TKeptSink kept(Judged ? &Query : nullptr, Unique ? &Seen : nullptr, sink);
    const bool more = Scanner->Scan(maxLines, kept, maxBytes);
    HitCount += kept.Kept;
    return more;
}
