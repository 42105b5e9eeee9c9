#include "search/SearchWords.h"

#include <chrono>
#include <memory>

#include "search/WordSearch.h"
#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"

std::uint8_t Searching = 0;

namespace {

// Runs a scanner (TWordScanner or TWordSearch) to the end of the dictionary
// or until Searching is cleared, reporting to the host between slices;
// returns the number of hits.
template <class TScanner>
std::int64_t ScanWithReports(TScanner& scanner, THitSink& sink, TSearchHost& host) {
    std::int64_t hits = 0;
    std::uint64_t sinceReport = 0;
    std::uint64_t bytesSinceReport = 0;
    bool more = true;
    // Searching can change only while the host runs its events, which
    // happens at a report; so the scanner may run freely between two.
    // Reports come every 1000 lines, and also once SearchReportBytes were
    // read since the last one, which keeps the 1000-line reports where
    // they are.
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
            host.ShowWordCount(hits);
            host.ProcessMessages();
            if (linesDue)
                sinceReport = 0;
            bytesSinceReport = 0;
        }
    }
    return hits;
}

} // namespace

void SearchWords(const std::string& dictFileName, TSearchHost& host) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    const std::string sourceWord = host.ReadSourceWord();

    TForwardSink sink([&host](std::string_view word) { host.AddResult(word); });
    std::int64_t hits = 0;
    {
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
    TForwardSink sink([&host](std::string_view word) { host.AddResult(word); });
    std::int64_t hits = 0;
    {
        TWordSearch search(options, *file);
        hits = ScanWithReports(search, sink, host);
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
    if (Searching == 1)
        search.ReadDictionary(*file);
    file.reset();

    std::string phrase;
    if (Searching == 1) {
        search.Run([&](const std::string_view* words, std::size_t count) {
            phrase.clear();
            for (std::size_t w = 0; w < count; ++w) {
                if (w > 0)
                    phrase += ' ';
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
