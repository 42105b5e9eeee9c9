// THitTally: whether it counts repeats or gives up part way, the groups read
// back in order, each word as often as it was added, give exactly the hits in
// the result order.

#include "search/order/HitTally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "OrderTestSupport.h"
#include "support/NamedCase.h"

using namespace std::string_literals;

namespace {

std::vector<std::string> Expanded(const THitTally& tally) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < tally.GroupCount(); ++i) {
        for (std::uint64_t k = 0; k < tally.Count(i); ++k) {
            out.emplace_back(tally.Word(i));
        }
    }
    return out;
}

struct TTallyCase : TNamedCase {
    const char* Locale;
    std::size_t Copies;   // of every word of the fixed set
    std::size_t Distinct; // further random words, each once
    bool StillCounting;   // at the end
};

class HitTallyCasesTest : public ::testing::TestWithParam<TTallyCase> {};

// The words around the 15 bytes a key holds, empty words and words that
// differ only in their last byte, copied and mixed with random words, in a
// random order.
std::vector<std::string> TallyWords(const TTallyCase& c, std::mt19937& rng) {
    const std::vector<std::string> fixed = {"",
                                            "a",
                                            "ab",
                                            "abcdefghijklmn",
                                            "abcdefghijklmno",
                                            "abcdefghijklmnp",
                                            "abcdefghijklmnop",
                                            "abcdefghijklmnoq",
                                            "abcdefghijklmnopq",
                                            "abcdefghijklmnopqrstuvwxyz",
                                            "Abc",
                                            "\xC3\xA9t\xC3\xA9",
                                            "et\xC3\xA9",
                                            "z"};
    std::vector<std::string> words;
    for (std::size_t k = 0; k < c.Copies; ++k) {
        words.insert(words.end(), fixed.begin(), fixed.end());
    }
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(6, 20);
    for (std::size_t i = 0; i < c.Distinct; ++i) {
        std::string w(static_cast<std::size_t>(length(rng)), 'a');
        for (char& ch : w) {
            ch = static_cast<char>(letter(rng));
        }
        words.push_back(std::move(w));
    }
    std::shuffle(words.begin(), words.end(), rng);

    return words;
}

std::vector<std::string> Words(const THitTally& tally) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < tally.GroupCount(); ++i) {
        out.emplace_back(tally.Word(i));
    }
    return out;
}

// The words given as lines in pieces of random sizes (so that words sit at
// every distance from a piece's end) and as single hits.
TEST_P(HitTallyCasesTest, GroupsGiveEveryHitInOrder) {
    const TTallyCase& c = GetParam();
    THitTally tally{TResultOrder(c.Locale)};
    ASSERT_EQ(TResultOrder(c.Locale).LocaleName(), c.Locale) << MissingLocaleHint;
    std::mt19937 rng(11);
    const std::vector<std::string> words = TallyWords(c, rng);
    std::uniform_int_distribution<std::size_t> piece(1, 40);
    std::size_t next = 0;
    while (next < words.size()) {
        const std::size_t n = std::min(piece(rng), words.size() - next);
        if (n % 7 == 0) {
            for (std::size_t k = 0; k < n; ++k) {
                tally.Add(words[next + k]);
            }
        } else {
            std::string lines;
            for (std::size_t k = 0; k < n; ++k) {
                lines += words[next + k] + "\n";
            }
            if (n % 3 == 0 && !words[next + n - 1].empty()) {
                lines.pop_back(); // the last word without its line feed
            }
            tally.AddLines(lines);
        }
        next += n;
    }
    EXPECT_EQ(tally.TotalCount(), words.size());
    EXPECT_EQ(tally.Counting(), c.StillCounting);
    tally.Sort();
    EXPECT_TRUE(Expanded(tally) == SortedByOrder(TResultOrder(c.Locale), words));
}

// Merged while the hits come, as the window shows them: after every merge
// the groups hold every hit so far in order, and taking out the groups it
// says are new leaves the groups before it, so that a view can tell where
// its rows went; also where counting gives up between two merges.
TEST_P(HitTallyCasesTest, MergesAsHitsComeHoldEveryHitSoFar) {
    const TTallyCase& c = GetParam();
    const TResultOrder order(c.Locale);
    THitTally tally{TResultOrder(c.Locale)};
    std::mt19937 rng(13);
    const std::vector<std::string> words = TallyWords(c, rng);
    const std::size_t batch = std::max<std::size_t>(1, words.size() / 7);
    // Every word's place in the order, found once: the hits so far are then
    // the places below a bound.
    std::vector<std::pair<std::string, std::size_t>> keyed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        keyed.emplace_back(order.SortKey(words[i]), i);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> before;
    std::vector<std::size_t> newGroups;
    for (std::size_t next = 0; next < words.size();) {
        const std::size_t end = std::min(words.size(), next + batch);
        for (; next < end; ++next) {
            tally.Add(words[next]);
        }
        ASSERT_EQ(tally.PendingCount(), tally.TotalCount() - tally.MergedCount());
        tally.Merge(&newGroups);
        ASSERT_EQ(tally.MergedCount(), next);
        std::vector<std::string> soFar;
        for (const auto& k : keyed) {
            if (k.second < next) {
                soFar.push_back(words[k.second]);
            }
        }
        ASSERT_TRUE(Expanded(tally) == soFar) << "after " << next;
        const std::vector<std::string> now = Words(tally);
        std::vector<bool> isNew(now.size(), false);
        for (const std::size_t g : newGroups) {
            isNew[g] = true;
        }
        std::vector<std::string> kept;
        for (std::size_t g = 0; g < now.size(); ++g) {
            if (!isNew[g]) {
                kept.push_back(now[g]);
            }
        }
        ASSERT_TRUE(kept == before) << "after " << next;
        before = now;
    }
    EXPECT_EQ(tally.Counting(), c.StillCounting);
    EXPECT_EQ(tally.Grouped(), c.StillCounting);
    tally.Clear();
    EXPECT_EQ(tally.TotalCount(), 0u);
    EXPECT_EQ(tally.GroupCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitTallyCasesTest,
    ::testing::Values(TTallyCase{"RepeatsCountedBytes", "C", 500, 0, true},
                      TTallyCase{"RepeatsCountedLocale", UsLocale, 500, 0, true},
                      TTallyCase{"NoRepeats", "C", 1, 0, true},
                      TTallyCase{"GivesUpPartWay", "C", 30, 120000, false},
                      TTallyCase{"GivesUpPartWayLocale", UsLocale, 30, 120000, false}),
    TCaseNames());

// Zero bytes and bytes of every value are parts of a word like any other;
// "a" and "a\0" are different hits.
TEST(HitTallyTest, ZeroBytesAndHighBytesAreCountedApart) {
    THitTally tally{TResultOrder("C")};
    const std::vector<std::string> words = {"a"s,     "a\0"s, "a"s,    "a\0"s, "\xFF"s,
                                            "a\0\0"s, "\0"s,  "\xFF"s, ""s,    "a\0"s};
    for (const std::string& w : words) {
        tally.Add(w);
    }
    tally.Sort();
    std::vector<std::string> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Expanded(tally), sorted);
    EXPECT_EQ(tally.GroupCount(), 6u);
}

} // namespace
