// The split scan of vortello-find against the plain model: segments of any
// size, lines straddling them, and a Ctrl-Z in a later segment.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "search/scan/ParallelScan.h"
#include "support/PlainModel.h"
#include "support/Sandbox.h"

namespace {

std::string Joined(const std::vector<std::string>& hits) {
    std::string s;
    for (const std::string& h : hits) {
        s += h + "\n";
    }
    return s;
}

std::string RandomText(std::mt19937& rng, std::size_t size, const std::string& alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
        s.push_back(alphabet[pick(rng)]);
    }
    return s;
}

TEST(ParallelScanTest, SameHitsAsThePlainModelForAnySplit) {
    std::mt19937 rng(99);
    TSandbox folder;
    const std::string longLine(5000, 'a');
    const std::vector<std::string> dictionaries = {
        "",
        "ab\n",
        "ab",
        RandomText(rng, 20000, "aabbc\n\n"),
        RandomText(rng, 20000, "aabc\r\n\n\x1a"),
        RandomText(rng, 3000, "abc\n") + "\n\x1a" + "ab\nab\n",
        "ab\n" + longLine + "\nab\n" + longLine + "b" + "\nba",
        // Lines over many segments, zero bytes, a Ctrl-Z after a long line.
        std::string(3000, '\0'),
        "ba\n" + std::string(6000, 'a') + "\n\nab\n" + std::string(6000, '\0') + "\nb",
        std::string(6000, 'c') + "\n\x1a" + std::string(6000, 'a') + "\nab\n",
    };
    const std::string source = "aabc" + longLine;
    for (std::size_t d = 0; d < dictionaries.size(); ++d) {
        const std::string& dict = dictionaries[d];
        const std::string path = folder.Write("dict.txt", dict);
        const Plain::TScanResult expected = Plain::Scan(dict, source);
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
                    EXPECT_EQ(hits, expected.Hits.size()) << what;
                    EXPECT_EQ(got, keepHits ? Joined(expected.Hits) : "") << what;
                }
            }
        }
    }
}

// Bytes this process has read through read() and pread() so far.
std::int64_t BytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// A line longer than many segments is read by the segment it starts in; the
// segments it covers must not each read the rest of it again.
TEST(ParallelScanTest, ReadsEachByteAboutOnceWhateverTheLineLengths) {
    TSandbox folder;
    const std::int64_t lineBytes = 4 << 20;
    const std::vector<std::string> dictionaries = {
        std::string(lineBytes, 'a'),
        "ab\n" + std::string(lineBytes, '\0') + "\nab\n" + std::string(lineBytes, 'b') + "\nba\n",
    };
    for (const std::string& dict : dictionaries) {
        const std::string path = folder.Write("dict.txt", dict);
        TDictFile file(path);
        for (const unsigned workers : {1u, 3u}) {
            TParallelScan scan("ab", file, {workers, 4096, true});
            const std::int64_t before = BytesReadByProcess();
            ASSERT_GE(before, 0) << "no /proc/self/io";
            scan.Run([](std::string_view) {}, [](std::int64_t) {});
            const std::int64_t read = BytesReadByProcess() - before;
            EXPECT_LT(read, 3 * static_cast<std::int64_t>(dict.size()))
                << dict.size() << " bytes, " << workers << " workers";
        }
    }
}

// A Ctrl-Z ends the dictionary; a long line that a later segment is
// scanning meanwhile is given up rather than read to its end.
TEST(ParallelScanTest, CtrlZGivesUpTheLongLinesAfterIt) {
    TSandbox folder;
    // The first segment ends at the Ctrl-Z; the second holds the start of a
    // line of 256 MiB of zero bytes (a sparse file).
    const std::int64_t segmentBytes = 4096;
    const std::string path =
        folder.Write("dict.txt", "ab\n\x1a\n" + std::string(segmentBytes - 6, 'z') + "\n");
    const std::int64_t size = std::int64_t{256} << 20;
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
    TDictFile file(path);
    for (const unsigned workers : {1u, 2u}) {
        TParallelScan scan("ab", file, {workers, segmentBytes, true});
        std::string got;
        const std::int64_t before = BytesReadByProcess();
        const std::uint64_t hits =
            scan.Run([&](std::string_view h) { got += h; }, [](std::int64_t) {});
        const std::int64_t read = BytesReadByProcess() - before;
        EXPECT_EQ(hits, 1u);
        EXPECT_EQ(got, "ab\n");
        EXPECT_LT(read, size / 4) << workers << " workers";
    }
}

TEST(ParallelScanTest, LineStarts) {
    TSandbox folder;
    const std::string path = folder.Write("dict.txt", "ab\ncd\n\nef");
    TDictFile file(path);
    const struct {
        std::int64_t From, To, Start;
    } cases[] = {{0, 9, 0},  {1, 9, 3},  {3, 9, 3},    {4, 9, 6},  {6, 9, 6}, {7, 9, 7},
                 {8, 9, -1}, {9, 9, -1}, {50, 60, -1}, {1, 3, -1}, {1, 4, 3}, {4, 6, -1},
                 {4, 7, 6},  {0, 0, -1}, {8, 50, -1},  {2, 100, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(FirstLineStartIn(file, c.From, c.To), c.Start) << c.From << " " << c.To;
    }
}

} // namespace
