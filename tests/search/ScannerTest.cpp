// The scanner behind SearchWords against the plain model of the line rules,
// across buffer boundaries and line limits.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "search/scan/BlockClassify.h"
#include "search/scan/DictScan.h"
#include "support/NamedCase.h"
#include "support/PlainModel.h"
#include "support/Sandbox.h"

namespace {

class TCollect : public THitSink {
  public:
    void Hit(std::string_view word) override { Hits.emplace_back(word); }
    std::vector<std::string> Hits;
};

// Takes hits as line bytes too, as the finder's output does: everything
// ends up as one text of lines.
class TLineBytesCollect : public THitSink {
  public:
    void Hit(std::string_view word) override {
        Text.append(word);
        Text.push_back('\n');
    }
    bool TakesLineBytes() const override { return true; }
    char* LineRoom(std::size_t n) override {
        Room.assign(n, '?');
        return Room.data();
    }
    void LinesWritten(std::size_t k) override { Text.append(Room, 0, k); }
    std::string Text;

  private:
    std::string Room;
};

struct TScanOutcome {
    std::vector<std::string> Hits;
    std::uint64_t Lines = 0;
};

// Scans in steps of at most `step` lines, checking that no step overshoots.
TScanOutcome ScanFile(const std::string& path, const std::string& source, std::uint64_t step,
                      std::size_t bufferSize = TWordScanner::BufferSize) {
    TDictFile file(path);
    TWordScanner scanner(source, file, bufferSize);
    TCollect sink;
    for (;;) {
        const std::uint64_t before = scanner.Lines();
        const bool more = scanner.Scan(step, sink);
        EXPECT_LE(scanner.Lines() - before, step);
        if (more) {
            EXPECT_EQ(scanner.Lines() - before, step);
        } else {
            break;
        }
    }
    EXPECT_EQ(scanner.Hits(), sink.Hits.size());
    return {sink.Hits, scanner.Lines()};
}

struct TCountCase : TNamedCase {
    std::string File;
    std::uint64_t Lines;
};

class LineCountTest : public testing::TestWithParam<TCountCase> {};

TEST_P(LineCountTest, CountsLinesLikeTheRules) {
    const TCountCase& c = GetParam();
    TSandbox folder;
    const std::string path = folder.Write("dict.txt", c.File);
    EXPECT_EQ(ScanFile(path, "abc", 1000).Lines, c.Lines);
    EXPECT_EQ(Plain::Scan(c.File, "abc").Lines, c.Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineCountTest,
    testing::Values(TCountCase{"Empty", "", 0}, TCountCase{"OneBreak", "\n", 1},
                    TCountCase{"NoBreak", "a", 1}, TCountCase{"FinalBreak", "a\n", 1},
                    TCountCase{"LastLineWithoutBreak", "a\nb", 2},
                    TCountCase{"CarriageReturnLineFeed", "a\r\n", 1},
                    TCountCase{"CarriageReturnAfterLastBreak", "a\n\r", 1},
                    TCountCase{"EmptyCrLfLines", "\r\n\r\n", 2}, TCountCase{"LoneCtrlZ", "\x1a", 0},
                    TCountCase{"CtrlZEndsTheFile",
                               "a\n\x1a"
                               "b\nc\n",
                               1},
                    TCountCase{"CtrlZInsideALine", "a\x1a\nb\n", 2}),
    TCaseNames());

// Dictionaries built from a small alphabet so that hits, near misses, line
// ends and the special bytes all turn up often.
std::string RandomDictionary(std::mt19937& rng, std::size_t size, const std::string& alphabet) {
    std::string s;
    s.reserve(size);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> lineLength(0, 12);
    while (s.size() < size) {
        const int n = lineLength(rng);
        for (int i = 0; i < n; ++i) {
            s.push_back(alphabet[pick(rng)]);
        }
        s.push_back('\n');
    }
    s.resize(size);
    return s;
}

struct TRandomCase : TNamedCase {
    std::string Alphabet;
    std::string Source;
    std::size_t Size;
};

class RandomDictionaryTest : public testing::TestWithParam<TRandomCase> {};

TEST_P(RandomDictionaryTest, MatchesThePlainModelForAnyStep) {
    const TRandomCase& c = GetParam();
    std::mt19937 rng(12345);
    TSandbox folder;
    for (int round = 0; round < 3; ++round) {
        const std::string dict = RandomDictionary(rng, c.Size, c.Alphabet);
        const std::string path = folder.Write("dict.txt", dict);
        const Plain::TScanResult expected = Plain::Scan(dict, c.Source);
        for (std::uint64_t step :
             {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{1000}, ~std::uint64_t{0}}) {
            const TScanOutcome got = ScanFile(path, c.Source, step);
            ASSERT_EQ(got.Lines, expected.Lines) << "round " << round << " step " << step;
            ASSERT_EQ(got.Hits, expected.Hits) << "round " << round << " step " << step;
        }
        // Small buffers: many buffer boundaries, and the repeat pass for
        // every buffer after one dense in candidates.
        for (std::size_t bufferSize : {64, 192, 4096}) {
            const TScanOutcome got = ScanFile(path, c.Source, 1000, bufferSize);
            ASSERT_EQ(got.Lines, expected.Lines) << "round " << round << " buffer " << bufferSize;
            ASSERT_EQ(got.Hits, expected.Hits) << "round " << round << " buffer " << bufferSize;
        }
        // A sink that takes whole lines of a block in one copy.
        std::string joined;
        for (const std::string& hit : expected.Hits) {
            joined += hit + "\n";
        }
        for (std::size_t bufferSize : {std::size_t{192}, TWordScanner::BufferSize}) {
            TDictFile file(path);
            TWordScanner scanner(c.Source, file, bufferSize);
            TLineBytesCollect sink;
            while (scanner.Scan(~std::uint64_t{0}, sink)) {
            }
            ASSERT_EQ(sink.Text, joined) << "round " << round << " buffer " << bufferSize;
            ASSERT_EQ(scanner.Hits(), expected.Hits.size());
        }
    }
}

// Sizes past the read buffer make lines straddle buffer boundaries.
INSTANTIATE_TEST_SUITE_P(
    Cases, RandomDictionaryTest,
    testing::Values(TRandomCase{"Letters", "aabcdeen\n", "abcden", 70000},
                    TRandomCase{"LettersAcrossBuffers", "aabcdeen\n", "abcden",
                                2 * TWordScanner::BufferSize + 333},
                    TRandomCase{"CarriageReturnsAndCtrlZ", "abcab\r\r\n\x1a", "abcb",
                                TWordScanner::BufferSize + 77},
                    TRandomCase{"ZeroAndHighBytes", std::string("ab\0\xff\xfe\x80\x7f\n", 9),
                                std::string("a\0\xff\x7f\x80", 5), TWordScanner::BufferSize + 5},
                    TRandomCase{"SourceWithLineBytes", "ab\r\n\x1a", "ab\r\n\x1a", 9000},
                    // Too many letters for the packed 64-bit test: the counters decide.
                    TRandomCase{"ManyDistinctLetters", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ\n",
                                "abcdefghijklmnopqrstuvwxyzABCDEFGHIabc", 70000},
                    TRandomCase{"LargeCounts", "ab\n",
                                std::string(3000, 'a') + std::string(70, 'b'), 70000}),
    TCaseNames());

TEST(ScannerTest, LineLongerThanTheBufferEndingInEachWay) {
    TSandbox folder;
    const std::size_t n = 3 * TWordScanner::BufferSize + 17;
    const std::string source = std::string(n, 'a') + "b";
    const std::vector<std::string> files = {
        std::string(n, 'a') + "\nb\n",  // a hit
        std::string(n, 'a') + "a\nb\n", // one byte too many
        std::string(n, 'a') + "\x1a"
                              "zzz\nb\n", // Ctrl-Z ends its text
        std::string(n, '\r') + "\x1a"
                               "a\nb\n",                      // Ctrl-Z at its start
        std::string(n / 2, 'a') + std::string(n, '\r') + "b", // no final break
    };
    for (const std::string& dict : files) {
        const std::string path = folder.Write("dict.txt", dict);
        const Plain::TScanResult expected = Plain::Scan(dict, source);
        const TScanOutcome got = ScanFile(path, source, 1);
        EXPECT_EQ(got.Lines, expected.Lines);
        EXPECT_EQ(got.Hits, expected.Hits);
    }
}

// A scan bounded by bytes rather than lines (the window's reports within
// long lines): each step reads on, stops at a buffer's end once it has read
// its bytes, and the steps together find what one scan finds.
TEST(ScannerTest, StepsOfBytesFindWhatOneScanFinds) {
    TSandbox folder;
    const std::string dict =
        "ab\n" + std::string(1000, 'a') + "\nba\n" + std::string(700, 'b') + "\nb\r\na\n\nab";
    const std::string path = folder.Write("dict.txt", dict);
    const Plain::TScanResult expected = Plain::Scan(dict, "ab");
    for (const std::uint64_t maxBytes : {1u, 64u, 100u, 1000u}) {
        TDictFile file(path);
        TWordScanner scanner("ab", file, 64);
        TCollect sink;
        std::size_t steps = 0;
        for (bool more = true; more && steps <= dict.size(); ++steps) {
            const std::uint64_t before = scanner.BytesRead();
            more = scanner.Scan(~std::uint64_t{0}, sink, maxBytes);
            const std::uint64_t read = scanner.BytesRead() - before;
            if (more) {
                EXPECT_GE(read, maxBytes);
                EXPECT_LT(read, maxBytes + 64);
            }
        }
        EXPECT_LE(steps, dict.size()) << "no end after " << maxBytes << "-byte steps";
        EXPECT_EQ(sink.Hits, expected.Hits) << maxBytes;
        EXPECT_EQ(scanner.Lines(), expected.Lines) << maxBytes;
    }
}

TEST(ScannerTest, ReadsStandardInputLikeAFile) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string dict = "silent\ntinsel\ntennis\nlens";
    ASSERT_EQ(::write(fds[1], dict.data(), dict.size()), static_cast<ssize_t>(dict.size()));
    ::close(fds[1]);
    TDictFile file(fds[0], "-");
    EXPECT_EQ(file.Size(), -1);
    TWordScanner scanner("listen", file);
    TCollect sink;
    while (scanner.Scan(1000, sink)) {
    }
    ::close(fds[0]);
    EXPECT_EQ(sink.Hits, (std::vector<std::string>{"silent", "tinsel", "lens"}));
    EXPECT_EQ(scanner.Lines(), 4u);
}

TEST(ScannerTest, StandardInputReadFromWhereItStands) {
    TSandbox folder;
    const std::string path = folder.Write("dict.txt", "lens\nin\nsilent\n");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char skipped[5];
    ASSERT_EQ(::read(fd, skipped, 5), 5); // "lens\n" already taken by someone else
    {
        TDictFile file(fd, "-");
        EXPECT_EQ(file.Size(), 10);
        TWordScanner scanner("listen", file);
        TCollect sink;
        while (scanner.Scan(1000, sink)) {
        }
        EXPECT_EQ(sink.Hits, (std::vector<std::string>{"in", "silent"}));
    }
    ::close(fd);
}

// Runs body once for every vector target compiled in that this machine can
// run, named as Highway names it, with Highway's dispatch held to that target.
// With an outside limit the scanner passes on every line whose text holds
// at most that many bytes outside the set, for a test of the caller's own;
// a line across buffers takes the source word's test instead. Lines of up to
// 300 bytes put the bytes outside on either side of many block boundaries.
// With a source word that admits any such line, one buffer passes exactly
// what the bound lets through, and smaller ones at least that.
TEST(ScannerTest, OutsideLimitPassesTheLinesWithinIt) {
    std::mt19937 rng(99);
    std::string everyByte;
    for (int b = 0; b < 256 * 300; ++b) {
        everyByte.push_back(static_cast<char>(b % 256));
    }
    const std::string alphabet = "aaaaaaaaaaaabbbbbbbbxy";
    TSandbox folder;
    for (unsigned most : {0u, 1u, 3u, TOutsideLimit::MaxMost}) {
        std::string dict;
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        while (dict.size() < 3 * 4096) {
            const std::size_t n = rng() % 4 == 0 ? rng() % 300 : rng() % 20;
            for (std::size_t i = 0; i < n; ++i) {
                dict.push_back(alphabet[pick(rng)]);
            }
            dict.push_back('\n');
        }
        TOutsideLimit limit;
        limit.Most = most;
        limit.Letters.Add('a');
        limit.Letters.Add('b');
        std::vector<std::string> expected;
        for (const std::string& line : Plain::Lines(dict)) {
            const auto outside = std::count_if(line.begin(), line.end(),
                                               [](char c) { return c != 'a' && c != 'b'; });
            if (!line.empty() && static_cast<unsigned>(outside) <= most) {
                expected.push_back(line);
            }
        }
        const std::string path = folder.Write("dict.txt", dict);
        for (std::size_t bufferSize :
             {TWordScanner::BufferSize, std::size_t{4096}, std::size_t{64}}) {
            TDictFile file(path);
            TWordScanner scanner(everyByte, file, bufferSize);
            scanner.LimitOutside(limit);
            TCollect sink;
            while (scanner.Scan(~std::uint64_t{0}, sink)) {
            }
            const std::string what =
                "most " + std::to_string(most) + " buffer " + std::to_string(bufferSize);
            if (bufferSize == TWordScanner::BufferSize) {
                EXPECT_EQ(sink.Hits, expected) << what;
                continue;
            }
            // expected is a subsequence of what passed.
            auto next = expected.begin();
            for (const std::string& hit : sink.Hits) {
                if (next != expected.end() && *next == hit) {
                    ++next;
                }
            }
            EXPECT_TRUE(next == expected.end()) << what;
        }
    }
}

void ForEachVectorTarget(const std::function<void(const char* target)>& body) {
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        body(hwy::TargetName(target));
    }
    hwy::SetSupportedTargetsForTest(0);
}

TEST(BlockClassifyTest, VectorMasksEqualThePlainOnes) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> data(64 * 300);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(rng());
    }
    // Runs of the special bytes too, not only scattered ones.
    std::fill(data.begin() + 640, data.begin() + 700, '\n');
    std::fill(data.begin() + 900, data.begin() + 960, 26);
    const std::vector<std::string> sets = {"", "listen", std::string("\0\x7f\x80\xff\n\r\x1a", 7),
                                           "abcdefghijklmnopqrstuvwxyz"};
    std::string every;
    for (int c = 0; c < 256; c += 3) {
        every.push_back(static_cast<char>(c));
    }
    std::vector<std::string> all = sets;
    all.push_back(every);
    for (const std::string& set : all) {
        TByteSet allowed;
        for (unsigned char c : set) {
            allowed.Add(c);
        }
        for (int c = 0; c < 256; ++c) {
            ASSERT_EQ(allowed.Contains(static_cast<unsigned char>(c)),
                      set.find(static_cast<char>(c)) != std::string::npos);
        }
        std::vector<TBlockMasks> plain(300);
        ClassifyBlocksPlain(data.data(), 300, allowed, plain.data());
        // Every vector unit this machine has, not only the best one.
        ForEachVectorTarget([&](const char* target) {
            std::vector<TBlockMasks> fast(300);
            ClassifyBlocks(data.data(), 300, allowed, fast.data());
            for (std::size_t b = 0; b < 300; ++b) {
                ASSERT_EQ(fast[b].LineFeed, plain[b].LineFeed) << target << b;
                ASSERT_EQ(fast[b].CtrlZ, plain[b].CtrlZ) << target << b;
                ASSERT_EQ(fast[b].Bad, plain[b].Bad) << target << b;
                ASSERT_EQ(fast[b].LineFeeds, plain[b].LineFeeds) << target << b;
            }
        });
    }
}

TEST(BlockClassifyTest, RepeatMasksEqualThePlainOnes) {
    std::mt19937 rng(11);
    // 64 bytes of lead-in that the repeat pass may read before the data.
    const std::size_t blocks = 200;
    std::vector<std::uint8_t> storage(64 + 64 * blocks);
    const std::string alphabet("aabbcdd\n\n\r\x1a\xff\0", 13);
    for (auto& b : storage) {
        b = static_cast<std::uint8_t>(alphabet[rng() % alphabet.size()]);
    }
    // Long lines too, so that bytes deep into a line turn up.
    std::fill(storage.begin() + 64 + 1000, storage.begin() + 64 + 1100, 'a');
    std::fill(storage.begin() + 64 + 2000, storage.begin() + 64 + 2040, 'c');
    const std::uint8_t* data = storage.data() + 64;
    TByteSet allowed;
    TRepeatSets sets;
    for (unsigned char c : std::string("abd\xff", 4)) {
        allowed.Add(c);
    }
    for (unsigned char c : std::string("a\xff")) {
        sets.Once.Add(c);
    }
    sets.More.Add('b');
    std::vector<TBlockMasks> plain(blocks);
    ClassifyBlocksRepeatsPlain(data, blocks, allowed, sets, plain.data());
    ForEachVectorTarget([&](const char* target) {
        std::vector<TBlockMasks> fast(blocks);
        ClassifyBlocksRepeats(data, blocks, allowed, sets, fast.data());
        for (std::size_t b = 0; b < blocks; ++b) {
            ASSERT_EQ(fast[b].LineFeed, plain[b].LineFeed) << target << b;
            ASSERT_EQ(fast[b].CtrlZ, plain[b].CtrlZ) << target << b;
            ASSERT_EQ(fast[b].Bad, plain[b].Bad) << target << b;
            ASSERT_EQ(fast[b].Unsure, plain[b].Unsure) << target << b;
            ASSERT_EQ(fast[b].LineFeeds, plain[b].LineFeeds) << target << b;
        }
    });
}

// The variable a bug report is asked to set must really take the vector
// units out; without it the best one runs.
TEST(BlockClassifyTest, CompressKeepsTheMarkedBytesInOrder) {
    std::mt19937_64 rng(11);
    std::uint8_t block[64];
    for (std::size_t i = 0; i < 64; ++i) {
        block[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    std::vector<std::uint64_t> keeps = {0,
                                        ~std::uint64_t{0},
                                        1,
                                        std::uint64_t{1} << 63,
                                        0x00000000FFFFFFFFull,
                                        0xFFFFFFFF00000000ull};
    for (int i = 0; i < 50; ++i) {
        keeps.push_back(rng() & rng());
    }
    ForEachVectorTarget([&](const char* target) {
        for (const std::uint64_t keep : keeps) {
            std::vector<std::uint8_t> expected;
            for (std::size_t i = 0; i < 64; ++i) {
                if ((keep >> i) & 1) {
                    expected.push_back(block[i]);
                }
            }
            std::uint8_t out[64 + 64];
            const std::size_t n = CompressBlock(block, keep, out);
            ASSERT_EQ(std::vector<std::uint8_t>(out, out + n), expected) << target << " " << keep;
        }
    });
}

// The hit lines of a block: for each end, the bytes back to the line feed
// before it, found one by one.
TEST(BlockClassifyTest, CompressLinesKeepsTheWholeLines) {
    std::mt19937_64 rng(5);
    std::uint8_t block[64];
    for (std::size_t i = 0; i < 64; ++i) {
        block[i] = static_cast<std::uint8_t>(i * 5 + 3);
    }
    struct TMasks {
        std::uint64_t LineFeed, Ends, Also;
    };
    std::vector<TMasks> cases = {{0b100100100, 0b100100000, 0},
                                 {0b100100100, 0b100000000, 0b11},
                                 {~std::uint64_t{0}, ~std::uint64_t{1}, 0},
                                 {(std::uint64_t{1} << 63) | 1, std::uint64_t{1} << 63, 0},
                                 {1, 0, ~std::uint64_t{0}}};
    for (int i = 0; i < 200; ++i) {
        const std::uint64_t lineFeed = rng() & rng() & rng();
        const std::uint64_t first = lineFeed & (0 - lineFeed);
        cases.push_back({lineFeed, lineFeed & ~first & rng(), rng() & rng() & rng() & rng()});
    }
    ForEachVectorTarget([&](const char* target) {
        for (const TMasks& m : cases) {
            std::uint64_t keep = m.Also;
            for (int j = 0; j < 64; ++j) {
                if (!((m.Ends >> j) & 1)) {
                    continue;
                }
                for (int k = j; k == j || !((m.LineFeed >> k) & 1); --k) {
                    keep |= std::uint64_t{1} << k;
                }
            }
            ASSERT_EQ(LineBytesPlain(m.LineFeed, m.Ends) | m.Also, keep);
            std::vector<std::uint8_t> expected;
            for (std::size_t i = 0; i < 64; ++i) {
                if ((keep >> i) & 1) {
                    expected.push_back(block[i]);
                }
            }
            std::uint8_t out[64 + 64];
            const std::size_t n = CompressLines(block, m.LineFeed, m.Ends, m.Also, out);
            ASSERT_EQ(std::vector<std::uint8_t>(out, out + n), expected)
                << target << " " << m.LineFeed << " " << m.Ends;
        }
    });
}

TEST(BlockClassifyTest, PlainScanVariableChoosesThePlainCode) {
    const char* value = std::getenv("VORTELLO_PLAIN_SCAN");
    const bool forced = value && std::string(value) == "1";
    EXPECT_EQ(PlainScanForced(), forced);
    if (forced) {
        EXPECT_STREQ(ClassifierInUse(), "plain");
        return;
    }
    const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE(targets.empty());
    const std::int64_t best = targets.front();
    if (best == HWY_SCALAR || best == HWY_EMU128) {
        EXPECT_STREQ(ClassifierInUse(), "plain");
    } else {
        EXPECT_STREQ(ClassifierInUse(), hwy::TargetName(best));
    }
}

} // namespace
