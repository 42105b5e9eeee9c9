#include "search/SearchWords.h"

#include <memory>

#include "search/DictScan.h"

std::uint8_t Searching = 0;

void SearchWords(const std::string& dictFileName, TSearchHost& host) {
    auto file = std::make_unique<TDictFile>(dictFileName);
    host.ClearResults();
    const std::string sourceWord = host.ReadSourceWord();

    TForwardSink sink([&host](std::string_view word) { host.AddResult(word); });
    std::int64_t hits = 0;
    {
        TWordScanner scanner(sourceWord, *file);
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
    }
    file.reset();
    host.ShowWordCount(hits);
    Searching = 0;
    host.GoProcess();
}
