// The letter pool test and the dictionary scan over a generated dictionary.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <hwy/targets.h>

#include "search/order/HitList.h"
#include "search/order/HitTally.h"
#include "search/scan/DictScan.h"
#include "search/scan/ScanConstants.h"
#include "support/LetterPool.h"

namespace {

const char* const Sources[] = {"listen", "aeinrst", "abcdefghijklmnopqrstuvwxyz"};

// Lowercase words of English-like lengths, the same on every run.
std::vector<std::string> MakeWords(std::size_t count) {
    std::mt19937 rng(2024);
    std::discrete_distribution<int> length({0, 1, 3, 6, 9, 12, 14, 14, 12, 10, 8, 5, 3, 2, 1});
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> words(count);
    for (std::string& w : words) {
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            w.push_back(static_cast<char>(letter(rng)));
        }
    }
    return words;
}

const std::vector<std::string>& Words() {
    static const std::vector<std::string> List = MakeWords(1 << 20);
    return List;
}

// The three pool functions exactly as the scan once ran them for every line.
void BM_CanBuildWord(benchmark::State& state) {
    SourceWord = Sources[state.range(0)];
    const auto& words = Words();
    std::size_t i = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        ClearLetterCounts();
        CountSourceLetters();
        hits += CanBuildWord(words[i]);
        i = (i + 1) & (words.size() - 1);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(SourceWord);
}
BENCHMARK(BM_CanBuildWord)->DenseRange(0, 2);

class TByteCountSink : public THitSink {
  public:
    void Hit(std::string_view word) override { Bytes += word.size(); }
    std::size_t Bytes = 0;
};

// The scan behind SearchWords and vortello-find, a file in the page cache.
void BM_Scan(benchmark::State& state) {
    static const std::string Path = [] {
        char name[] = "/tmp/vortello-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        std::string text;
        for (const std::string& w : Words()) {
            text += w + "\n";
        }
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            std::abort();
        }
        ::close(fd);
        return std::string(name);
    }();
    const char* source = Sources[state.range(0)];
    std::int64_t bytes = 0;
    for (auto _ : state) {
        TDictFile file(Path);
        TWordScanner scanner(source, file);
        TByteCountSink sink;
        while (scanner.Scan(~std::uint64_t{0}, sink)) {
        }
        bytes += static_cast<std::int64_t>(scanner.BytesRead());
        benchmark::DoNotOptimize(sink.Bytes);
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Words().size()));
    state.SetLabel(source);
}
BENCHMARK(BM_Scan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The repeat pass alone over one scan buffer of the dictionary, in the
// cache, for the word with every letter: on the best vector target of the
// machine (0), and with the best one taken out (1), which shows what a
// target of its own gains.
void BM_RepeatPass(benchmark::State& state) {
    std::vector<std::uint8_t> data(64);
    for (const std::string& w : Words()) {
        data.insert(data.end(), w.begin(), w.end());
        data.push_back('\n');
        if (data.size() >= 64 + TWordScanner::BufferSize) {
            break;
        }
    }
    const std::size_t blocks = (data.size() - 64) / BlockBytes;
    data.resize(64 + blocks * BlockBytes + 64);
    const TLineEngine engine(Sources[2]);
    std::vector<TBlockMasks> masks(blocks);
    const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    if (state.range(0) == 1 && targets.size() > 1) {
        hwy::SetSupportedTargetsForTest(targets[1]);
    }
    for (auto _ : state) {
        ClassifyBlocksRepeats(data.data() + 64, blocks, engine.Allowed(), engine.RepeatSets(),
                              masks.data());
        benchmark::DoNotOptimize(masks.data());
    }
    hwy::SetSupportedTargetsForTest(0);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(blocks * BlockBytes));
    state.SetLabel(state.range(0) == 0 ? hwy::TargetName(targets[0])
                                       : hwy::TargetName(targets.size() > 1 ? targets[1] : 0));
}
BENCHMARK(BM_RepeatPass)->DenseRange(0, 1);

// Hits as `vortello-find --sort` gets them from a split scan, as lines:
// 3 M lowercase words, either 16384 distinct words in order over and over
// (a dictionary that holds another many times) or mostly distinct ones.
std::string MakeHitLines(bool repeated) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> length(3, 12);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::vector<std::string> words(repeated ? 16384 : 3u << 20);
    for (std::string& w : words) {
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            w.push_back(static_cast<char>(letter(rng)));
        }
    }
    if (repeated) {
        std::sort(words.begin(), words.end());
    }
    std::string lines;
    for (std::size_t i = 0; i < (3u << 20); ++i) {
        lines += words[i % words.size()];
        lines += '\n';
    }
    return lines;
}

// Every hit through THitTally and out in order, as `vortello-find --sort`
// does after its scan; range(0): 1 for repeated words, 0 for distinct ones.
void BM_SortHits(benchmark::State& state) {
    static const std::string Lines[2] = {MakeHitLines(false), MakeHitLines(true)};
    const std::string& text = Lines[state.range(0)];
    std::uint64_t total = 0;
    for (auto _ : state) {
        THitTally tally{TResultOrder("C")};
        tally.AddLines(text);
        tally.Sort();
        for (std::size_t i = 0; i < tally.GroupCount(); ++i) {
            total += tally.Word(i).size() * tally.Count(i);
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * (3 << 20));
    state.SetLabel(state.range(0) ? "repeated" : "distinct");
}
BENCHMARK(BM_SortHits)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The same hits straight into a THitList and merged once: the list under
// the tally of the window and of vortello-find --sort, whose sort counts
// repeated short words itself.
void BM_MergeHits(benchmark::State& state) {
    static const std::string Lines[2] = {MakeHitLines(false), MakeHitLines(true)};
    const std::string& text = Lines[state.range(0)];
    std::uint64_t total = 0;
    for (auto _ : state) {
        THitList list{TResultOrder("C")};
        for (std::size_t p = 0; p < text.size();) {
            const std::size_t feed = text.find('\n', p);
            list.Add(std::string_view(text).substr(p, feed - p));
            p = feed + 1;
        }
        list.Merge();
        total += list.At(list.SortedCount() / 2).size();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * (3 << 20));
    state.SetLabel(state.range(0) ? "repeated" : "distinct");
}
BENCHMARK(BM_MergeHits)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The same hits merged as the window merges them while a scan runs: into
// its THitTally, once 200,000 hits wait (TScanPacing::MergeBatch; when hits
// come slowly it also merges every 40 ms, which a scan this fast never
// waits for).
void BM_MergeHitsInBatches(benchmark::State& state) {
    static const std::string Lines[2] = {MakeHitLines(false), MakeHitLines(true)};
    const std::string& text = Lines[state.range(0)];
    constexpr std::uint64_t MergeBatch = 200000;
    std::uint64_t total = 0;
    for (auto _ : state) {
        THitTally found{TResultOrder("C")};
        for (std::size_t p = 0; p < text.size();) {
            const std::size_t feed = text.find('\n', p);
            found.Add(std::string_view(text).substr(p, feed - p));
            p = feed + 1;
            if (found.PendingCount() >= MergeBatch) {
                found.Merge();
            }
        }
        found.Merge();
        total += found.Word(found.GroupCount() / 2).size();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * (3 << 20));
    state.SetLabel(state.range(0) ? "repeated" : "distinct");
}
BENCHMARK(BM_MergeHitsInBatches)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
