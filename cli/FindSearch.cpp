#include "cli/FindSearch.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/Output.h"
#include "cli/Progress.h"
#include "search/WordSearch.h"
#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"
#include "search/scan/ParallelScan.h"
#include "search/words/Commonness.h"

namespace {

// What was read may be part old, part new: no result is better than one
// that is silently wrong.
void CheckUnchanged(const TDictFile& file) {
    if (file.ChangedSinceOpened()) {
        throw std::runtime_error("File changed while being read");
    }
}

} // namespace

std::uint64_t RunWords(TDictFile& file, bool fromStandardInput, const TSearchOptions& options,
                       const TFindOutput& output, const TCommonness* commonness) {
    TWordSearch search(options, file);
    const bool countOnly = output.CountOnly;

    TOutput out;
    TPrintSink printSink(out);
    TCountSink countSink;
    // Scores are asked for in order, on this thread only.
    const TRankOf scoreOf = [&search](std::string_view w) { return search.Score(w); };
    const TRankOf lettersOf = [&search](std::string_view w) {
        return static_cast<std::int64_t>(search.Letters(w));
    };
    const TRankOf printedScore = output.Score ? scoreOf : nullptr;
    // The commonness options: the most common (smallest level) ranks first.
    const TRankOf commonRank = [commonness](std::string_view w) {
        return -static_cast<std::int64_t>(commonness->Of(w));
    };
    const TColumnOf commonColumn =
        !output.Commonness ? TColumnOf() : [commonness](std::string_view w, std::string& line) {
            const std::uint32_t level = commonness->Of(w);
            line += '\t';
            line += level == TCommonness::Rarest ? std::string("-") : std::to_string(level);
        };
    const bool columns = output.Score || output.Commonness;
    TScorePrintSink scorePrintSink(out, printedScore, commonColumn);
    std::optional<TSortSink> sortSink;
    if (!countOnly && output.Sort == TSortOrder::Length) {
        sortSink.emplace(lettersOf, printedScore, commonColumn);
    } else if (!countOnly && output.Sort == TSortOrder::Score) {
        sortSink.emplace(scoreOf, printedScore, commonColumn);
    } else if (!countOnly && output.Sort == TSortOrder::Common) {
        sortSink.emplace(commonRank, printedScore, commonColumn);
    } else if (!countOnly && output.Sort == TSortOrder::Words) {
        sortSink.emplace(nullptr, printedScore, commonColumn);
    }
    THitSink& outSink = countOnly  ? static_cast<THitSink&>(countSink)
                        : sortSink ? static_cast<THitSink&>(*sortSink)
                        : columns  ? static_cast<THitSink&>(scorePrintSink)
                                   : static_cast<THitSink&>(printSink);
    // --common tests the hits the search passes, on this thread, before
    // anything keeps or counts them.
    const bool commonFiltered = output.CommonAtMost.has_value();
    const std::uint32_t commonAtMost = output.CommonAtMost.value_or(0);
    const THitFilter commonFilter = [commonness, commonAtMost](const std::string_view* words,
                                                               std::size_t count,
                                                               std::string_view* kept) {
        constexpr std::size_t Chunk = 256;
        std::uint32_t levels[Chunk];
        std::size_t k = 0;
        for (std::size_t start = 0; start < count; start += Chunk) {
            const std::size_t n = std::min(Chunk, count - start);
            commonness->Of(words + start, n, levels);
            for (std::size_t j = 0; j < n; ++j) {
                if (levels[j] <= commonAtMost) {
                    kept[k++] = words[start + j];
                }
            }
        }
        return k;
    };
    TFilterSink commonSink(commonFilter, outSink);
    THitSink& sink = commonFiltered ? static_cast<THitSink&>(commonSink) : outSink;

    TWordSearchPace pace;
    // Standard input is read from where it stands, so only a named file is
    // split.
    pace.Workers = fromStandardInput ? 0 : ParallelScanWorkers(file);
    pace.SliceLines = 1 << 16;
    pace.KeepHits = !countOnly || commonFiltered;
    TProgress progress(file.Size());
    std::uint64_t hits = search.Run(pace, sink, [&progress](std::uint64_t bytesRead) {
        progress.Update(bytesRead);
        return true;
    });
    if (commonFiltered) {
        hits = commonSink.Passed();
    }
    CheckUnchanged(file);
    if (sortSink) {
        sortSink->PrintSorted(out);
    }
    if (countOnly) {
        out.Append(std::to_string(hits) + "\n");
    }
    out.Flush();
    return hits;
}

std::uint64_t RunPhrases(TDictFile& file, bool fromStandardInput, const TSearchOptions& options,
                         const TFindOutput& output) {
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
        if (output.CountOnly) {
            return true;
        }
        out.AppendPhrase(words, count);
        if (lastFlush.tv_sec == 0 || millisSince(lastFlush) >= 20) {
            out.Flush();
            ::clock_gettime(CLOCK_MONOTONIC_COARSE, &lastFlush);
        }
        return true;
    });
    if (output.CountOnly) {
        out.Append(std::to_string(found) + "\n");
    }
    out.Flush();
    return found;
}
