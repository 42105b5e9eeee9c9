// The split scan of vortello-find against the plain model: segments of any
// size, lines straddling them, and a Ctrl-Z in a later segment.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ParallelScan.h"
#include "PlainModel.h"
#include "TempFolder.h"

namespace {

using vortello::TDictFile;
using vortello::TParallelScan;

std::string Joined(const std::vector<std::string>& hits) {
    std::string s;
    for (const std::string& h : hits)
        s += h + "\n";
    return s;
}

std::string RandomText(std::mt19937& rng, std::size_t size, const std::string& alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (std::size_t i = 0; i < size; ++i)
        s.push_back(alphabet[pick(rng)]);
    return s;
}

TEST(ParallelScanTest, SameHitsAsThePlainModelForAnySplit) {
    std::mt19937 rng(99);
    TTempFolder folder;
    const std::string longLine(5000, 'a');
    const std::vector<std::string> dictionaries = {
        "",
        "ab\n",
        "ab",
        RandomText(rng, 20000, "aabbc\n\n"),
        RandomText(rng, 20000, "aabc\r\n\n\x1a"),
        RandomText(rng, 3000, "abc\n") + "\n\x1a" + "ab\nab\n",
        "ab\n" + longLine + "\nab\n" + longLine + "b" + "\nba",
    };
    const std::string source = "aabc" + longLine;
    for (std::size_t d = 0; d < dictionaries.size(); ++d) {
        const std::string& dict = dictionaries[d];
        const std::string path = folder.Write("dict.txt", dict);
        const plain::TScanResult expected = plain::Scan(dict, source);
        TDictFile file(path);
        for (const std::int64_t segmentBytes : {1, 7, 64, 1000, 100000}) {
            for (const unsigned workers : {1u, 2u, 3u}) {
                for (const bool keepHits : {true, false}) {
                    TParallelScan scan(source, file, {workers, segmentBytes, keepHits});
                    std::string got;
                    std::int64_t lastProgress = 0;
                    const std::uint64_t hits =
                        scan.Run([&](std::string_view h) { got += h; },
                                 [&](std::int64_t done) {
                                     EXPECT_GE(done, lastProgress);
                                     EXPECT_LE(done, static_cast<std::int64_t>(dict.size()));
                                     lastProgress = done;
                                 });
                    const std::string what = "dictionary " + std::to_string(d) + " segment " +
                                             std::to_string(segmentBytes) + " workers " +
                                             std::to_string(workers);
                    EXPECT_EQ(hits, expected.hits.size()) << what;
                    EXPECT_EQ(got, keepHits ? Joined(expected.hits) : "") << what;
                }
            }
        }
    }
}

TEST(ParallelScanTest, LineStarts) {
    TTempFolder folder;
    const std::string path = folder.Write("dict.txt", "ab\ncd\n\nef");
    TDictFile file(path);
    const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 0}, {1, 3}, {3, 3}, {4, 6}, {6, 6},
                                                           {7, 7}, {8, 9}, {9, 9}, {50, 9}};
    for (const auto& [pos, start] : cases)
        EXPECT_EQ(vortello::LineStartAtOrAfter(file, pos), start) << pos;
}

} // namespace
