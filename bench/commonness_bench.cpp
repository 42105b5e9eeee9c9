// What commonness costs: loading the English commonness file beside the
// programs (read, parsed and put into the lookup table, as written and
// folded) and looking up 1,000 random words of the dictionary, with the
// table's memory.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SampleWords.h"
#include "search/words/Commonness.h"

namespace {

const std::vector<std::string>& Words() {
    static const std::vector<std::string> Chosen = SampleWords(VORTELLO_DICT);
    return Chosen;
}

TWordModes Folding(bool ignoreCase) {
    TWordModes modes;
    modes.IgnoreCase = ignoreCase;
    return modes;
}

void BM_LoadEnglishCommonness(benchmark::State& state) {
    const TWordModes modes = Folding(state.range(0) != 0);
    std::size_t keys = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<TCommonnessList> list = ReadCommonnessFile(VORTELLO_COMMON);
        if (!list) {
            state.SkipWithError("no " VORTELLO_COMMON);
            return;
        }
        const TCommonness commonness(*list, modes);
        keys = commonness.Size();
        bytes = commonness.MemoryBytes();
        benchmark::DoNotOptimize(keys);
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LoadEnglishCommonness)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CommonnessOfAWord(benchmark::State& state) {
    const std::optional<TCommonnessList> list = ReadCommonnessFile(VORTELLO_COMMON);
    if (!list) {
        state.SkipWithError("no " VORTELLO_COMMON);
        return;
    }
    const TCommonness commonness(*list, Folding(state.range(0) != 0));
    const std::vector<std::string>& words = Words();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(commonness.Of(words[i]));
        i = i + 1 == words.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_CommonnessOfAWord)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
