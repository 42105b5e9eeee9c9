// The searches a host paces with options: single words through TWordSearch
// (the scan, the query and each hit once) and phrases, both reporting to the
// host as the designed scan does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "search/SearchWords.h"
#include "search/WordSearch.h"
#include "support/RecordingHost.h"
#include "support/Sandbox.h"

namespace {

using Words = std::vector<std::string>;

struct TOptionsCase {
    const char* Name;
    std::string Word;
    TSearchOptions Options;
    Words Hits; // in dictionary order
};

void PrintTo(const TOptionsCase& c, std::ostream* os) {
    *os << c.Name;
}

TSearchOptions With(void (*set)(TSearchOptions&)) {
    TSearchOptions options;
    set(options);
    return options;
}

const std::string Dictionary = "listen\nsilent\nlisten\ntinsels\nlens\nLENS\nin\ngist\nsilent\n"
                               "glisten\nnest\n\xc3\xa9t\xc3\xa9\nt\xc3\xa9\n";

const TOptionsCase OptionsCases[] = {
    {"NoOption", "listen", {}, {"listen", "silent", "listen", "lens", "in", "silent", "nest"}},
    {"Unique",
     "listen",
     With([](TSearchOptions& o) { o.Unique = true; }),
     {"listen", "silent", "lens", "in", "nest"}},
    {"BlankAndMin",
     "listen",
     With([](TSearchOptions& o) {
         o.Blanks = 1;
         o.MinLetters = 6;
     }),
     {"listen", "silent", "listen", "tinsels", "silent", "glisten"}},
    {"ExactAndUnique",
     "listen",
     With([](TSearchOptions& o) {
         o.Exact = true;
         o.Unique = true;
     }),
     {"listen", "silent"}},
    {"IgnoreCaseAndPattern",
     "listen",
     With([](TSearchOptions& o) {
         o.IgnoreCase = true;
         o.Pattern = "?e*";
     }),
     {"lens", "LENS", "nest"}},
    {"Chars",
     "t\xc3\xa9\xc3\xa9",
     With([](TSearchOptions& o) {
         o.Letters = TLetterMode::Chars;
         o.MaxLetters = 2;
     }),
     {"t\xc3\xa9"}},
};

class OptionsSearchTest : public testing::TestWithParam<TOptionsCase> {};

TEST_P(OptionsSearchTest, HitsInDictionaryOrderAndTheirCount) {
    const TOptionsCase& c = GetParam();
    TSandbox folder;
    const std::string path = folder.Write("dict.txt", Dictionary);
    TRecordingHost host(c.Word);
    SearchWords(path, c.Options, host);
    EXPECT_EQ(host.Results, c.Hits);
    EXPECT_EQ(host.Events, (Words{"clear", "read", "count " + std::to_string(c.Hits.size())}));
}

// A dictionary large enough to be scanned on several threads gives the
// hits of its lines in order, and a repeat that the first share holds is
// left out of every later one.
TEST_P(OptionsSearchTest, LargeFileOnThreadsGivesTheSameHits) {
    const TOptionsCase& c = GetParam();
    constexpr int Copies = (17 << 20) / 80;
    TSandbox folder;
    std::string text;
    for (int i = 0; i < Copies; ++i) {
        text += Dictionary;
    }
    const std::string path = folder.Write("dict.txt", text);
    TRecordingHost host(c.Word);
    SearchWords(path, c.Options, host);
    Words expected;
    for (int i = 0; i < (c.Options.Unique ? 1 : Copies); ++i) {
        expected.insert(expected.end(), c.Hits.begin(), c.Hits.end());
    }
    EXPECT_EQ(host.Results, expected);
    EXPECT_EQ(host.Counts.back(), static_cast<std::int64_t>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsSearchTest, testing::ValuesIn(OptionsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The word search itself, on the calling thread (0 workers) or split into
// shares of 100 bytes scanned on 1 to 3 workers: the same hits in the same
// order whatever the split, every share handed over, and the caller asked
// after each share or slice.
class SplitScanTest : public testing::TestWithParam<std::tuple<TOptionsCase, unsigned>> {
  protected:
    static constexpr int Copies = 40;
    static constexpr std::int64_t ShareBytes = 100;
    static constexpr std::uint64_t SliceLines = 7;

    class TCollect : public THitSink {
      public:
        void Hit(std::string_view word) override { Hits.emplace_back(word); }
        Words Hits;
    };

    void SetUp() override {
        std::string text;
        for (int i = 0; i < Copies; ++i) {
            text += Dictionary;
        }
        Size = static_cast<std::int64_t>(text.size());
        Path = Folder.Write("dict.txt", text);
    }

    TWordSearchPace Pace() const {
        TWordSearchPace pace;
        pace.Workers = std::get<1>(GetParam());
        pace.ShareBytes = ShareBytes;
        pace.SliceLines = SliceLines;
        return pace;
    }

    TSearchOptions Options() const {
        TSearchOptions options = std::get<0>(GetParam()).Options;
        options.Word = std::get<0>(GetParam()).Word;
        return options;
    }

    Words Expected() const {
        const TOptionsCase& c = std::get<0>(GetParam());
        Words expected;
        for (int i = 0; i < (c.Options.Unique ? 1 : Copies); ++i) {
            expected.insert(expected.end(), c.Hits.begin(), c.Hits.end());
        }
        return expected;
    }

    TSandbox Folder;
    std::string Path;
    std::int64_t Size = 0;
};

TEST_P(SplitScanTest, SameHitsWhateverTheSplit) {
    TDictFile file(Path);
    TWordSearch search(Options(), file);
    TCollect sink;
    std::uint64_t asked = 0;
    search.Run(Pace(), sink, [&](std::uint64_t) {
        ++asked;
        return true;
    });
    EXPECT_EQ(sink.Hits, Expected());
    EXPECT_EQ(search.Hits(), Expected().size());
    const std::uint64_t lines = 13 * Copies;
    if (Pace().Workers == 0) {
        EXPECT_EQ(search.Shares(), 0u);
        EXPECT_EQ(search.Lines(), lines);
        EXPECT_EQ(asked, lines / SliceLines);
    } else {
        const auto shares = static_cast<std::uint64_t>((Size + ShareBytes - 1) / ShareBytes);
        EXPECT_EQ(search.Shares(), shares);
        EXPECT_EQ(asked, shares);
    }
}

// A stop at the second question ends the search there: the hits of the
// lines before it, in order, and no more shares scanned.
TEST_P(SplitScanTest, StopEndsTheSearchWhereItWasAsked) {
    TDictFile file(Path);
    TWordSearch search(Options(), file);
    TCollect sink;
    std::uint64_t asked = 0;
    search.Run(Pace(), sink, [&](std::uint64_t) { return ++asked < 2; });
    EXPECT_EQ(asked, 2u);
    const Words all = Expected();
    ASSERT_LE(sink.Hits.size(), all.size());
    if (!Options().Unique) {
        EXPECT_LT(sink.Hits.size(), all.size());
    }
    EXPECT_EQ(sink.Hits, Words(all.begin(), all.begin() + sink.Hits.size()));
    EXPECT_EQ(search.Hits(), sink.Hits.size());
    if (Pace().Workers == 0) {
        EXPECT_EQ(search.Lines(), 2 * SliceLines);
    } else {
        EXPECT_EQ(search.Shares(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitScanTest,
                         testing::Combine(testing::ValuesIn(OptionsCases),
                                          testing::Values(0u, 1u, 2u, 3u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) + "On" +
                                    std::to_string(std::get<1>(info.param)) + "Workers";
                         });

// The window's search splits a file as it is told, whatever its size, and
// reports once a share; a stop there ends it.
TEST(SplitScanTest, WindowSearchSplitsAsTold) {
    TSandbox folder;
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += Dictionary;
    }
    const std::string path = folder.Write("dict.txt", text);
    TSearchOptions options;
    options.Unique = true;
    TSearchSplit split;
    split.Workers = 2;
    split.ShareBytes = 100;
    const auto shares = (text.size() + 99) / 100;
    TRecordingHost host("listen");
    const TSearchDone done = SearchWords(path, options, host, split);
    EXPECT_EQ(done.Shares, shares);
    EXPECT_EQ(done.Hits, 5);
    EXPECT_EQ(host.Results, (Words{"listen", "silent", "lens", "in", "nest"}));
    EXPECT_EQ(std::count(host.Events.begin(), host.Events.end(), "pump"),
              static_cast<std::ptrdiff_t>(shares));

    TRecordingHost stopped("listen");
    stopped.OnPump = [&stopped] { stopped.Stop = true; };
    EXPECT_EQ(SearchWords(path, options, stopped, split).Shares, 1u);
    EXPECT_EQ(std::count(stopped.Events.begin(), stopped.Events.end(), "pump"), 1);
}

// On threads too a stop at a report ends the search, with the hits of the
// lines before it listed in order.
TEST(OptionsSearchTest, StopEndsALargeFileOnThreads) {
    TSandbox folder;
    std::string text;
    for (int i = 0; i < (17 << 20) / 8; ++i) {
        text += i % 2 ? "listen\n" : "xxxxxx\n";
    }
    const std::string path = folder.Write("dict.txt", text);
    TRecordingHost host("silent");
    int pumps = 0;
    host.OnPump = [&] {
        if (++pumps == 2) {
            host.Stop = true;
        }
    };
    SearchWords(path, TSearchOptions(), host);
    EXPECT_FALSE(host.Results.empty());
    EXPECT_LT(host.Results.size(), (17u << 20) / 16);
    EXPECT_EQ(host.Results, Words(host.Results.size(), "listen"));
    EXPECT_EQ(host.Counts.back(), static_cast<std::int64_t>(host.Results.size()));
}

// Letters as characters run as bytes only where no hit can tell the two
// apart; a blank, case folding (the Kelvin sign folds onto k), a word or a
// pattern beyond ASCII keeps them characters.
TEST(OptionsSearchTest, CharactersRunAsBytesOnlyWhereTheyCannotDiffer) {
    const std::string kelvin = "\xe2\x84\xaa";
    const std::string e = "\xc3\xa9";
    struct TCase {
        const char* Name;
        std::string Word;
        void (*Set)(TSearchOptions&);
        bool Chars; // the query still counts characters
        Words Hits;
    };
    const TCase cases[] = {
        {"AsciiWord", "k", [](TSearchOptions&) {}, false, {"k"}},
        {"AsciiPattern", "k", [](TSearchOptions& o) { o.Pattern = "?"; }, false, {"k"}},
        {"IgnoreCase",
         "k",
         [](TSearchOptions& o) { o.IgnoreCase = true; },
         true,
         {"K", kelvin, "k"}},
        {"Blank",
         "k",
         [](TSearchOptions& o) { o.Blanks = 1; },
         true,
         {"K", kelvin, "k", e, "k" + e}},
        {"WordBeyondAscii", "k" + e, [](TSearchOptions&) {}, true, {"k", e, "k" + e}},
        {"PatternBeyondAscii",
         "k",
         [](TSearchOptions& o) { o.Pattern = "[!\xc3\xa9]"; },
         true,
         {"k"}},
    };
    TSandbox folder;
    const std::string path =
        folder.Write("dict.txt", "K\n" + kelvin + "\nk\n" + e + "\nk" + e + "\n");
    for (const TCase& c : cases) {
        TSearchOptions options;
        options.Letters = TLetterMode::Chars;
        options.Word = c.Word;
        c.Set(options);
        EXPECT_EQ(WordModesOf(options).Chars, c.Chars) << c.Name;
        TRecordingHost host(c.Word);
        SearchWords(path, options, host);
        EXPECT_EQ(host.Results, c.Hits) << c.Name;
    }
}

// Reports come every 1000 lines, and a stop there ends the search, as in the
// designed scan.
TEST(OptionsSearchTest, ReportsEveryThousandLinesAndStops) {
    TSandbox folder;
    std::string lines;
    for (int i = 0; i < 2500; ++i) {
        lines += i % 2 ? "ab\n" : "ba\n";
    }
    const std::string path = folder.Write("dict.txt", lines);
    TRecordingHost host("ab");
    host.OnPump = [&host] { host.Stop = true; };
    TSearchOptions options;
    options.Unique = true;
    SearchWords(path, options, host);
    EXPECT_EQ(host.Results, (Words{"ba", "ab"}));
    EXPECT_EQ(host.Events, (Words{"clear", "read", "count 2", "pump", "count 2"}));
}

TEST(PhraseSearchTest, PhrasesAsFoundReportedAtTheFirstOne) {
    TSandbox folder;
    const std::string path = folder.Write("dict.txt", "dirty\nroom\ndormitory\nmy\nrot\ndirty\n");
    TRecordingHost host("dormitory");
    TSearchOptions options;
    options.Phrases = true;
    options.MaxWords = 3;
    SearchPhrases(path, options, host);
    EXPECT_EQ(host.Results, (Words{"dirty room", "dormitory"}));
    ASSERT_GE(host.Events.size(), 5u);
    EXPECT_EQ(Words(host.Events.begin(), host.Events.begin() + 4),
              (Words{"clear", "read", "count 1", "pump"}));
    EXPECT_EQ(Words(host.Events.end() - 2, host.Events.end()), (Words{"pump", "count 2"}));
}

TEST(PhraseSearchTest, StopAtAReportEndsTheSearch) {
    TSandbox folder;
    std::string words;
    for (char c = 'a'; c <= 'p'; ++c) {
        words += std::string(1, c) + "\n" + std::string(2, c) + "\n";
    }
    const std::string path = folder.Write("dict.txt", words);
    TRecordingHost host("aabbccddeeffgghhiijjkkllmmnnoopp");
    host.OnPump = [&host] { host.Stop = true; };
    TSearchOptions options;
    options.Phrases = true;
    SearchPhrases(path, options, host);
    EXPECT_EQ(host.Results.size(), 1u); // of 65,536
    EXPECT_EQ(host.Counts.back(), 1);
}

} // namespace
