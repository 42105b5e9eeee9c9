#include "search/SearchWords.h"

#include <chrono>
#include <memory>

#include "search/WordSearch.h"
#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"
#include "search/scan/ParallelScan.h"

std::uint8_t Searching = 0;

void TSearchHost::AddResults(std::string_view lines) {
    ForEachLine(lines, [this](std::string_view word) { AddResult(word); });
}

namespace {

// The hits of a scan as lines, handed to the host in one piece before each
// report and at the end. The scanner may write whole lines of hits into it
// straight from its buffer.
class TLineBatch : public THitLines {
  public:
    explicit TLineBatch(TSearchHost& host) : Host(host) {}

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

// Runs a scanner (TWordScanner or TWordSearch) to the end of the dictionary
// or until Searching is cleared, reporting to the host between slices;
// returns the number of hits.
template <class TScanner>
std::int64_t ScanWithReports(TScanner& scanner, TLineBatch& sink, TSearchHost& host) {
    std::int64_t hits = 0;
    std::uint64_t sinceReport = 0;
    std::uint64_t bytesSinceReport = 0;
    bool more = true;
    // Searching can change only while the host runs its events, which
    // happens at a report; so the scanner may run freely between two.
    // Reports come every 1000 lines, and also once SearchReportBytes were
    // read since the last one, which keeps the 1000-line reports where
    // they are.
    // A scan that raises (a failed read) still leaves every hit of the lines
    // read in the list.
    try {
        while (more && Searching == 1) {
            const std::uint64_t linesBefore = scanner.Lines();
            const std::uint64_t bytesBefore = scanner.BytesRead();
            more = scanner.Scan(SearchReportInterval - sinceReport, sink,
                                SearchReportBytes - bytesSinceReport);
            sinceReport += scanner.Lines() - linesBefore;
            bytesSinceReport += scanner.BytesRead() - bytesBefore;
            hits = static_cast<std::int64_t>(scanner.Hits());
            const bool linesDue = sinceReport == SearchReportInterval;
            if (linesDue || (more && bytesSinceReport >= SearchReportBytes)) {
                sink.Flush();
                host.ShowWordCount(hits);
                host.ProcessMessages();
                if (linesDue) {
                    sinceReport = 0;
                }
                bytesSinceReport = 0;
            }
        }
    } catch (...) {
        sink.Flush();
        throw;
    }
    sink.Flush();
    return hits;
}

// Raised from a split scan's hand-over to end it once Searching is cleared.
struct TSearchStopped {};

// As ScanWithReports, for a large file scanned on several threads: the host
// takes each share's hits and runs its events as the share is handed over,
// a few milliseconds apart.
std::int64_t ScanSplitWithReports(TWordSearch& search, unsigned workers, TSearchHost& host) {
    if (Searching != 1) {
        return 0;
    }
    try {
        search.ScanSplit(workers, [&](std::string_view lines) {
            if (!lines.empty()) {
                host.AddResults(lines);
            }
            host.ShowWordCount(static_cast<std::int64_t>(search.Hits()));
            host.ProcessMessages();
            if (Searching != 1) {
                throw TSearchStopped();
            }
        });
    } catch (const TSearchStopped&) {
    }
    return static_cast<std::int64_t>(search.Hits());
}

} // namespace

void SearchWords(const std::string& dictFileName, TSearchHost& host) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    const std::string sourceWord = host.ReadSourceWord();

    std::int64_t hits = 0;
    {
        TLineBatch sink(host);
        TWordScanner scanner(sourceWord, *file);
        hits = ScanWithReports(scanner, sink, host);
    }
    file.reset();
    host.ShowWordCount(hits);
    Searching = 0;
    host.GoProcess();
}

void SearchWords(const std::string& dictFileName, TSearchOptions options, TSearchHost& host) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    options.Word = host.ReadSourceWord();
    std::int64_t hits = 0;
    {
        TWordSearch search(options, *file);
        const unsigned workers = ParallelScanWorkers(*file);
        if (workers > 0) {
            hits = ScanSplitWithReports(search, workers, host);
        } else {
            TLineBatch sink(host);
            hits = ScanWithReports(search, sink, host);
        }
    }
    file.reset();
    host.ShowWordCount(hits);
    Searching = 0;
    host.GoProcess();
}

void SearchPhrases(const std::string& dictFileName, TSearchOptions options, TSearchHost& host) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    options.Word = host.ReadSourceWord();
    TPhraseSearch search(options.Word, PhraseOptionsOf(options));

    // The host's events run at the first phrase, then at least every
    // PhraseReportMs while phrases come, and as often while the dictionary
    // is read or the search goes a long way without a phrase; a cleared
    // Searching ends the search there.
    using TClock = std::chrono::steady_clock;
    std::int64_t found = 0;
    // The first poll runs them at once: the window takes its searching
    // look before the dictionary is read.
    TClock::time_point reported{};
    const auto report = [&](bool now) {
        const TClock::time_point at = TClock::now();
        if (now || at - reported >= std::chrono::milliseconds(PhraseReportMs)) {
            reported = at;
            host.ShowWordCount(found);
            host.ProcessMessages();
        }
        return Searching == 1;
    };
    search.SetPoll([&] { return report(false); });
    if (Searching == 1) {
        search.ReadDictionary(*file, ParallelScanWorkers(*file));
    }
    file.reset();

    std::string phrase;
    if (Searching == 1) {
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
    Searching = 0;
    host.GoProcess();
}
