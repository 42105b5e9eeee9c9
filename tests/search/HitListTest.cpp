// THitList: whatever the batches, the sorted part holds every hit exactly once
// per Add, byte for byte, in the result order.

#include "search/order/HitList.h"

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

std::vector<std::string> SortedPart(const THitList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.SortedCount(); ++i) {
        out.emplace_back(list.At(i));
    }
    return out;
}

TEST(HitListTest, SmallListInOrderWithDuplicatesEmptyAndZeroBytes) {
    THitList list{TResultOrder(UsLocale)};
    ASSERT_EQ(list.Order().LocaleName(), UsLocale) << MissingLocaleHint;
    for (const std::string& w : {"b"s, "ab\0a"s, "B"s, ""s, "ab"s, "b"s, "\xC3\xA9"s, "a\xFF"s}) {
        list.Add(w);
    }
    EXPECT_EQ(list.SortedCount(), 0u);
    EXPECT_EQ(list.PendingCount(), 8u);
    EXPECT_EQ(list.TotalBytes(), 1u + 4 + 1 + 0 + 2 + 1 + 2 + 2);
    list.Merge();
    EXPECT_EQ(SortedPart(list),
              (std::vector<std::string>{"", "a\xFF", "ab", "ab\0a"s, "b", "b", "B", "\xC3\xA9"}));
    EXPECT_EQ(list.PendingCount(), 0u);
    EXPECT_EQ(list.TotalCount(), 8u);
}

struct TMergeCase : TNamedCase {
    const char* Locale;
    TAlphabet Alphabet;
    std::size_t Words;
    std::size_t MaxBatch; // 0: everything in one batch
};

class HitListMergesTest : public ::testing::TestWithParam<TMergeCase> {};

// Batches of random sizes, merged one after the other, as the window does;
// after every merge the shown part is exactly the reference order of what was
// merged so far, and the reported new rows say where old and new rows went.
TEST_P(HitListMergesTest, EveryMergeKeepsTheSortedPartCompleteAndInOrder) {
    const TMergeCase& c = GetParam();
    THitList list{TResultOrder(c.Locale)};
    ASSERT_EQ(list.Order().LocaleName(), c.Locale) << MissingLocaleHint;
    std::mt19937 rng(99);
    std::vector<std::string> words = RandomWords(rng, c.Words, c.Alphabet);
    std::shuffle(words.begin(), words.end(), rng);
    std::uniform_int_distribution<std::size_t> batchSize(1, c.MaxBatch ? c.MaxBatch : 1);

    std::vector<std::string> merged;
    std::size_t next = 0;
    while (next < words.size()) {
        const std::size_t n =
            c.MaxBatch ? std::min(batchSize(rng), words.size() - next) : words.size();
        std::vector<std::string> batch(words.begin() + next, words.begin() + next + n);
        for (const std::string& w : batch) {
            list.Add(w);
        }
        next += n;

        list.SortPending();
        std::vector<std::string> pending;
        for (std::size_t j = 0; j < list.PendingCount(); ++j) {
            pending.emplace_back(list.PendingAt(j));
        }
        ASSERT_EQ(pending, SortedByOrder(list.Order(), batch));

        const std::vector<std::string> before = SortedPart(list);
        std::vector<std::size_t> newRows;
        list.Merge(&newRows);
        merged.insert(merged.end(), batch.begin(), batch.end());
        const std::vector<std::string> after = SortedPart(list);
        ASSERT_EQ(after, SortedByOrder(list.Order(), merged));

        ASSERT_EQ(newRows.size(), n);
        ASSERT_TRUE(std::is_sorted(newRows.begin(), newRows.end()));
        for (std::size_t k = 0; k < n; ++k) {
            ASSERT_EQ(after[newRows[k]], pending[k]);
        }
        for (std::size_t r = 0; r < before.size(); ++r) {
            std::size_t moved = 0;
            while (moved < newRows.size() && newRows[moved] - moved <= r) {
                ++moved;
            }
            ASSERT_EQ(after[r + moved], before[r]);
        }
    }
    EXPECT_EQ(list.TotalCount(), words.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitListMergesTest,
    ::testing::Values(TMergeCase{"LowercaseFastPath", UsLocale, TAlphabet::Lowercase, 3000, 200},
                      TMergeCase{"MixedWordsKeyed", UsLocale, TAlphabet::Mixed, 3000, 200},
                      TMergeCase{"OneWordBatches", UsLocale, TAlphabet::Mixed, 300, 1},
                      TMergeCase{"AllAtOnce", UsLocale, TAlphabet::Mixed, 5000, 0},
                      TMergeCase{"NoFastPathLocale", DanishLocale, TAlphabet::Lowercase, 2000, 300},
                      TMergeCase{"ByteOrder", "C", TAlphabet::Mixed, 3000, 500}),
    TCaseNames());

// A single word larger than an arena block, between small ones, is kept whole
// and the words after it still land in the right place.
TEST(HitListTest, WordLargerThanABlockIsKeptWhole) {
    THitList list{TResultOrder(UsLocale)};
    std::string big(9u << 20, 'm');
    big[12345] = '\0';
    big.back() = 'Q';
    list.Add("z");
    list.Add(big);
    list.Add("a");
    list.Merge();
    list.Add("n");
    list.Merge();
    ASSERT_EQ(list.SortedCount(), 4u);
    EXPECT_EQ(list.At(0), "a");
    EXPECT_EQ(list.At(1), std::string_view(big));
    EXPECT_EQ(list.At(2), "n");
    EXPECT_EQ(list.At(3), "z");
}

// Over a million entries: several arena blocks, words cut at block ends, and
// a batch too large to sort in one piece. Duplicates, words that differ only
// after their eighth byte, and zero bytes (ordinary bytes in "C").
TEST(HitListTest, LargeBatchSpanningSeveralBlocks) {
    THitList list{TResultOrder("C")};
    std::vector<std::string> words;
    for (std::uint64_t i = 0; i < 1100000; ++i) {
        std::uint64_t v = i * 7919 % 300000;
        std::string w;
        do {
            w.push_back(static_cast<char>('a' + v % 26));
            v /= 26;
        } while (v != 0);
        if (i % 3 == 0) {
            w.push_back('\0');
        }
        w.append(i % 11, 'q');
        words.push_back(std::move(w));
    }
    for (const std::string& w : words) {
        list.Add(w);
    }
    list.Merge();
    std::sort(words.begin(), words.end());
    EXPECT_TRUE(SortedPart(list) == words);
}

// Fast words are sorted by their first eleven bytes and length, identical
// ones in a large batch counted together while they repeat enough: words on
// either side of that length, sharing those bytes, with zero bytes ("C") and
// a tail of distinct words that makes the counting give up part way.
struct TRepeatCase : TNamedCase {
    const char* Locale;
    std::size_t Copies;    // of each word of the fixed set
    std::size_t Distinct;  // further words, each once
    std::size_t Batch = 0; // merged every so many words; 0: once at the end
};

class HitListRepeatsTest : public ::testing::TestWithParam<TRepeatCase> {};

TEST_P(HitListRepeatsTest, IdenticalAndNearWordsLandInOrder) {
    const TRepeatCase& c = GetParam();
    THitList list{TResultOrder(c.Locale)};
    ASSERT_EQ(list.Order().LocaleName(), c.Locale) << MissingLocaleHint;
    std::vector<std::string> fixed = {"",
                                      "a",
                                      "abcdefg",
                                      "abcdefgh",
                                      "abcdefgha",
                                      "abcdefghij",
                                      "abcdefghijk",
                                      "abcdefghijka",
                                      "abcdefghijkl",
                                      "abcdefghijklm",
                                      "abcdefghijkz",
                                      "abcdefghijkzzzzzzzzzzzzzzzzzzzzzz",
                                      "abcdefghijk" + std::string(30, 'a'),
                                      "zz"};
    if (std::string(c.Locale) == "C") {
        for (const std::string& w : {"a\0"s, "a\0\0"s, "abcdefghijk\0"s, "abcdefghijk\0a"s,
                                     "abcdefghij\0"s, "\xFF\xFF"s, "abcdefghijk\xFF"s}) {
            fixed.push_back(w);
        }
    }
    std::vector<std::string> words;
    for (std::size_t k = 0; k < c.Copies; ++k) {
        words.insert(words.end(), fixed.begin(), fixed.end());
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (std::size_t i = 0; i < c.Distinct; ++i) {
        std::string w = "abcdefgh";
        for (int k = 0; k < 7; ++k) {
            w[static_cast<std::size_t>(k)] = static_cast<char>(letter(rng));
        }
        w.resize(8 + i % 6, 'q');
        words.push_back(std::move(w));
    }
    std::shuffle(words.begin(), words.end(), rng);
    for (std::size_t i = 0; i < words.size(); ++i) {
        list.Add(words[i]);
        if (c.Batch != 0 && (i + 1) % c.Batch == 0) {
            list.Merge();
        }
    }
    list.Merge();
    // The reference sort keys each word once: the batches are large.
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& w : words) {
        keyed.emplace_back(list.Order().SortKey(w), w);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> reference;
    for (auto& k : keyed) {
        reference.push_back(std::move(k.second));
    }
    EXPECT_TRUE(SortedPart(list) == reference);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitListRepeatsTest,
    ::testing::Values(TRepeatCase{"ManyCopiesFastPath", UsLocale, 6000, 0},
                      TRepeatCase{"ManyCopiesBytes", "C", 6000, 0},
                      TRepeatCase{"SmallBatch", "C", 100, 0}, TRepeatCase{"FewCopies", "C", 2, 50},
                      TRepeatCase{"MostlyDistinct", "C", 40, 120000},
                      TRepeatCase{"MostlyDistinctFastPath", UsLocale, 40, 120000},
                      // Merges then meet words whose first bytes are equal.
                      TRepeatCase{"NearWordsMergedInBatches", "C", 300, 3000, 97},
                      TRepeatCase{"NearWordsMergedInBatchesFastPath", UsLocale, 300, 3000, 97}),
    TCaseNames());

TEST(HitListTest, ClearForgetsEverythingAndTheListIsReusable) {
    THitList list{TResultOrder(UsLocale)};
    list.Add("b");
    list.Merge();
    list.Add("a");
    list.Clear();
    EXPECT_EQ(list.TotalCount(), 0u);
    EXPECT_EQ(list.SortedCount(), 0u);
    EXPECT_EQ(list.TotalBytes(), 0u);
    list.Add("d");
    list.Add("c");
    list.Merge();
    EXPECT_EQ(SortedPart(list), (std::vector<std::string>{"c", "d"}));
}

TEST(HitListTest, MergeWithNothingPendingChangesNothing) {
    THitList list{TResultOrder(UsLocale)};
    list.Add("b");
    list.Add("a");
    list.Merge();
    std::vector<std::size_t> newRows{42};
    list.Merge(&newRows);
    EXPECT_TRUE(newRows.empty());
    EXPECT_EQ(SortedPart(list), (std::vector<std::string>{"a", "b"}));
}

} // namespace
