// The time from a selected hit to its meanings: 1,000 random words of the
// English dictionary looked up in the installed WordNet and dict-gcide,
// each timed alone; the median and the worst lookup are reported (in ms),
// beside the time to open the sources.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "SampleWords.h"
#include "search/meanings/Meanings.h"

namespace {

// 1,000 words of the dictionary, the same on every run.
const std::vector<std::string>& Hits() {
    static const std::vector<std::string> Chosen = SampleWords(VORTELLO_DICT);
    return Chosen;
}

void TimeLookups(benchmark::State& state, const TMeaningFolders& folders) {
    const TMeanings meanings("eng", folders);
    if (!meanings.HasSources() || Hits().empty()) {
        state.SkipWithError("the source or the dictionary is not installed");
        return;
    }
    std::vector<double> times;
    std::size_t found = 0;
    for (auto _ : state) {
        times.clear();
        found = 0;
        for (const std::string& hit : Hits()) {
            const auto start = std::chrono::steady_clock::now();
            const TMeaningLookup lookup = meanings.Lookup(hit);
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(lookup);
            found += lookup.Meanings.empty() ? 0 : 1;
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["with_meaning"] = static_cast<double>(found);
}

void BM_WordNetLookup(benchmark::State& state) {
    TimeLookups(state, {TMeaningFolders().WordNet, ""});
}
BENCHMARK(BM_WordNetLookup)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every English dictd database installed (dict-gcide).
void BM_DictdLookup(benchmark::State& state) {
    TimeLookups(state, {"", TMeaningFolders().Dictd});
}
BENCHMARK(BM_DictdLookup)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening the sources of a language once: the dictd indexes are read
// whole to check them and learn their order.
void BM_OpenMeanings(benchmark::State& state) {
    for (auto _ : state) {
        const TMeanings meanings(state.range(0) == 0 ? "eng" : "deu");
        benchmark::DoNotOptimize(meanings.HasSources());
    }
}
BENCHMARK(BM_OpenMeanings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
