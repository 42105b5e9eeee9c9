#include "cli/FindSearch.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/Output.h"
#include "cli/Progress.h"
#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"
#include "search/scan/ParallelScan.h"
#include "search/words/WordModes.h"

namespace {

// What was read may be part old, part new: no result is better than one
// that is silently wrong.
void CheckUnchanged(const TDictFile& file) {
    if (file.ChangedSinceOpened()) {
        throw std::runtime_error("File changed while being read");
    }
}

} // namespace

std::uint64_t RunWords(TDictFile& file, bool fromStandardInput, const TSearchOptions& options) {
    // Without a mode the scan alone decides; with one, the scan runs on a
    // word that lets every possible hit through and the query decides.
    const bool anyMode = HasWordMode(options);
    const TWordQuery query(options.Word, WordModesOf(options));
    const std::string scanWord = anyMode ? query.ScanSource() : options.Word;
    const bool countOnly = options.CountOnly;

    TOutput out;
    TPrintSink printSink(out);
    TCountSink countSink;
    // Scores are asked for in order, on this thread only.
    const TRankOf scoreOf = [&query](std::string_view w) { return query.Score(w); };
    const TRankOf lettersOf = [&query](std::string_view w) {
        return static_cast<std::int64_t>(query.Letters(w));
    };
    const TRankOf printedScore = options.Score ? scoreOf : nullptr;
    TScorePrintSink scorePrintSink(out, scoreOf);
    std::optional<TSortSink> sortSink;
    if (!countOnly && options.Sort == TSortOrder::Length) {
        sortSink.emplace(lettersOf, printedScore, options.Unique);
    } else if (!countOnly && options.Sort == TSortOrder::Score) {
        sortSink.emplace(scoreOf, printedScore, options.Unique);
    } else if (!countOnly && options.Sort == TSortOrder::Words) {
        sortSink.emplace(nullptr, printedScore, options.Unique);
    }
    THitSink& outSink = countOnly       ? static_cast<THitSink&>(countSink)
                        : sortSink      ? static_cast<THitSink&>(*sortSink)
                        : options.Score ? static_cast<THitSink&>(scorePrintSink)
                                        : static_cast<THitSink&>(printSink);
    // Sorted hits are printed once a group; others pass a record of the
    // words seen, on this thread, in dictionary order.
    const bool uniqueFirst = options.Unique && !sortSink;
    TUniqueSink uniqueSink(outSink);
    THitSink& keptSink = uniqueFirst ? static_cast<THitSink&>(uniqueSink) : outSink;
    // The query tests the scan's hits unless the scan's bound on them
    // already is the whole test.
    const std::optional<TOutsideLimit> limit =
        anyMode ? query.OutsideLimit() : std::optional<TOutsideLimit>();
    const bool filtered = anyMode && !(limit && limit->Decides);
    TFilterSink querySink(query.Filter(), keptSink);
    THitSink& sink = filtered ? static_cast<THitSink&>(querySink) : keptSink;

    std::uint64_t hits = 0;
    // Standard input is read from where it stands, so only a named file is
    // split.
    const unsigned workers = fromStandardInput ? 0 : ParallelScanWorkers(file);
    if (workers > 0) {
        TParallelScan::TOptions scanOptions;
        scanOptions.Workers = workers;
        scanOptions.KeepHits = !countOnly || uniqueFirst;
        TParallelScan scan(scanWord, file, scanOptions);
        if (limit) {
            scan.LimitOutside(*limit);
        }
        if (filtered) {
            // Each segment tests its hits on its own thread, with a copy of
            // the query of its own, while this thread may score hits.
            scan.SetFilter(query.FilterMaker());
        }
        TProgress progress(file.Size());
        hits = scan.Run(
            [&](std::string_view segmentHits) {
                if (sortSink) {
                    sortSink->HitLines(segmentHits);
                } else if (uniqueFirst) {
                    uniqueSink.HitLines(segmentHits);
                } else if (options.Score) {
                    scorePrintSink.HitLines(segmentHits);
                } else {
                    out.Append(segmentHits);
                }
            },
            [&](std::int64_t bytesDone) {
                progress.Update(static_cast<std::uint64_t>(bytesDone));
            });
    } else {
        TWordScanner scanner(scanWord, file);
        if (limit) {
            scanner.LimitOutside(*limit);
        }
        TProgress progress(file.Size());
        while (scanner.Scan(1 << 16, sink)) {
            progress.Update(scanner.BytesRead());
        }
        hits = filtered ? querySink.Passed() : scanner.Hits();
    }
    CheckUnchanged(file);
    if (uniqueFirst) {
        hits = uniqueSink.Count();
    }
    if (sortSink) {
        const std::uint64_t printed = sortSink->PrintSorted(out);
        if (options.Unique) {
            hits = printed;
        }
    }
    if (countOnly) {
        out.Append(std::to_string(hits) + "\n");
    }
    out.Flush();
    return hits;
}

std::uint64_t RunPhrases(TDictFile& file, bool fromStandardInput, const TSearchOptions& options) {
    TPhraseSearch search(options.Word, PhraseOptionsOf(options));
    search.ReadDictionary(file, fromStandardInput ? 0 : ParallelScanWorkers(file));
    CheckUnchanged(file);
    TOutput out;
    // Flushed at the first phrase, then at least every 20 ms, so that a
    // reader sees phrases at once even while the search goes on. The coarse
    // clock (a few ms apart) is enough for that and is read for every
    // phrase at a fraction of the precise clock's cost.
    timespec lastFlush{};
    const auto millisSince = [](const timespec& then) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
    };
    const std::uint64_t found = search.Run([&](const std::string_view* words, std::size_t count) {
        if (options.CountOnly) {
            return true;
        }
        out.AppendPhrase(words, count);
        if (lastFlush.tv_sec == 0 || millisSince(lastFlush) >= 20) {
            out.Flush();
            ::clock_gettime(CLOCK_MONOTONIC_COARSE, &lastFlush);
        }
        return true;
    });
    if (options.CountOnly) {
        out.Append(std::to_string(found) + "\n");
    }
    out.Flush();
    return found;
}
