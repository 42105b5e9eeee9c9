#include "search/SearchWords.h"

#include <chrono>
#include <memory>

#include "search/WordSearch.h"
#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"
#include "search/scan/ParallelScan.h"

void TSearchHost::AddResults(std::string_view lines) {
    ForEachLine(lines, [this](std::string_view word) { AddResult(word); });
}

namespace {

// The hits of a search as lines, handed to the host in one piece before
// each report and at the end. The scanner may write whole lines of hits
// into it straight from its buffer; a split scan's share goes to the host
// as it stands.
class TLineBatch : public THitLines {
  public:
    explicit TLineBatch(TSearchHost& host) : Host(host) {}

    void HitLines(std::string_view lines) override {
        Flush();
        Host.AddResults(lines);
    }

    void Flush() {
        const std::string_view lines = Text();
        if (lines.empty()) {
            return;
        }
        // Emptied first (the bytes stay): a host that raises is not given
        // the same lines again by the flush that follows.
        Clear();
        Host.AddResults(lines);
    }

  private:
    TSearchHost& Host;
};

// Runs search with pace, reporting to the host after each slice or share:
// the hits so far, then the host's events, which may stop it. A search that
// raises (a failed read) still leaves every hit of the lines read in the
// list.
TSearchDone RunWithReports(TWordSearch& search, const TWordSearchPace& pace, TSearchHost& host) {
    TLineBatch sink(host);
    try {
        search.Run(pace, sink, [&](std::uint64_t) {
            sink.Flush();
            host.ShowWordCount(static_cast<std::int64_t>(search.Hits()));
            return host.ProcessMessages();
        });
    } catch (...) {
        sink.Flush();
        throw;
    }
    sink.Flush();
    return {static_cast<std::int64_t>(search.Hits()), search.Shares()};
}

} // namespace

TSearchDone SearchWords(const std::string& dictFileName, TSearchHost& host) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    TSearchOptions options; // letters as bytes, no mode
    options.Word = host.ReadSourceWord();
    TSearchDone done;
    {
        TWordSearch search(options, *file);
        TWordSearchPace pace;
        pace.SliceLines = SearchReportInterval;
        pace.SliceBytes = SearchReportBytes;
        done = RunWithReports(search, pace, host);
    }
    file.reset();
    host.ShowWordCount(done.Hits);
    return done;
}

TSearchDone SearchWords(const std::string& dictFileName, TSearchOptions options, TSearchHost& host,
                        const TSearchSplit& split) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    options.Word = host.ReadSourceWord();
    TSearchDone done;
    {
        TWordSearch search(options, *file);
        TWordSearchPace pace;
        // A split scan reports as each share is handed over, every few
        // milliseconds; one on this thread as the designed search does.
        if (split.Workers) {
            pace.Workers = file->Size() >= 0 ? *split.Workers : 0;
        } else {
            pace.Workers = ParallelScanWorkers(*file);
        }
        pace.ShareBytes = split.ShareBytes;
        pace.SliceLines = SearchReportInterval;
        pace.SliceBytes = SearchReportBytes;
        done = RunWithReports(search, pace, host);
    }
    file.reset();
    host.ShowWordCount(done.Hits);
    return done;
}

TSearchDone SearchPhrases(const std::string& dictFileName, TSearchOptions options,
                          TSearchHost& host) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    options.Word = host.ReadSourceWord();
    TPhraseSearch search(options.Word, PhraseOptionsOf(options));

    // The host's events run at the first phrase, then at least every
    // PhraseReportMs while phrases come, and as often while the dictionary
    // is read or the search goes a long way without a phrase; the host may
    // stop the search there.
    using TClock = std::chrono::steady_clock;
    std::int64_t found = 0;
    bool goOn = true;
    // The first poll runs them at once: the window takes its searching
    // look before the dictionary is read.
    TClock::time_point reported{};
    const auto report = [&](bool now) {
        const TClock::time_point at = TClock::now();
        if (now || at - reported >= std::chrono::milliseconds(PhraseReportMs)) {
            reported = at;
            host.ShowWordCount(found);
            goOn = host.ProcessMessages();
        }
        return goOn;
    };
    search.SetPoll([&] { return report(false); });
    search.ReadDictionary(*file, ParallelScanWorkers(*file));
    file.reset();

    std::string phrase;
    if (goOn) {
        search.Run([&](const std::string_view* words, std::size_t count) {
            phrase.clear();
            for (std::size_t w = 0; w < count; ++w) {
                if (w > 0) {
                    phrase += ' ';
                }
                phrase.append(words[w]);
            }
            host.AddResult(phrase);
            ++found;
            return report(found == 1);
        });
    }
    host.ShowWordCount(found);
    return {found, 0};
}
