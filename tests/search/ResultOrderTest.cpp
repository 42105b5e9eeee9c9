// The result order: the locale's collation up to the first zero byte, ties
// broken by the bytes; the fast path for words of a-z must agree with it.

#include "search/order/ResultOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "OrderTestSupport.h"
#include "support/NamedCase.h"

using namespace std::string_literals;

namespace {

std::vector<std::string> SortedBy(const TResultOrder& order, std::vector<std::string> words) {
    std::sort(words.begin(), words.end(),
              [&](const std::string& a, const std::string& b) { return order.Less(a, b); });
    return words;
}

struct TOrderCase : TNamedCase {
    const char* Locale;
    std::vector<std::string> Expected; // the words in their expected order
};

class ResultOrderTableTest : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(ResultOrderTableTest, SortsIntoTheExpectedOrder) {
    const TOrderCase& c = GetParam();
    TResultOrder order(c.Locale);
    ASSERT_EQ(order.LocaleName(), c.Locale) << MissingLocaleHint;
    // Any starting order must give the same list; try reversed and shuffled.
    std::vector<std::string> input(c.Expected.rbegin(), c.Expected.rend());
    EXPECT_EQ(SortedBy(order, input), c.Expected);
    std::mt19937 rng(7);
    std::shuffle(input.begin(), input.end(), rng);
    EXPECT_EQ(SortedBy(order, input), c.Expected);
    // The sort keys give the same order as plain strings.
    std::vector<std::string> keys;
    for (const std::string& w : c.Expected) {
        keys.push_back(order.SortKey(w));
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultOrderTableTest,
    ::testing::Values(
        TOrderCase{"CaseLowerFirst", UsLocale, {"a", "A", "aB", "Ab", "apple", "Apple", "b", "B"}},
        TOrderCase{"AccentsAfterTheBaseLetter",
                   UsLocale,
                   {"cote", "cot\xC3\xA9", "c\xC3\xB4te", "c\xC3\xB4t\xC3\xA9", "e", "\xC3\xA9",
                    "f", "naive", "na\xC3\xAFve"}},
        TOrderCase{"EmptyFirstAndDuplicatesKept", UsLocale, {"", "", "x", "x", "y"}},
        // Collated up to the zero byte; words equal there are ordered by bytes.
        TOrderCase{"ZeroBytes", UsLocale, {"ab", "ab\0"s, "ab\0Z"s, "ab\0a"s, "abc", "b\0a"s}},
        TOrderCase{"ZeroByteFirst", UsLocale, {"\0z"s, "a", "a\0"s}},
        // Invalid UTF-8 collates as one unknown weight; the bytes break the tie.
        TOrderCase{"InvalidUtf8", UsLocale, {"a", "a\xC3", "a\xFF", "ab"}},
        TOrderCase{"DanishDoubleAAfterZ",
                   DanishLocale,
                   {"ab", "ae", "z", "\xC3\xA6", "\xC3\xB8", "\xC3\xA5", "aa"}},
        TOrderCase{"PlainBytesInC", "C", {"", "B", "a", "a\0"s, "a\0b"s, "b", "\xC3\xA9", "\xFF"}}),
    TCaseNames());

TEST(ResultOrderTest, MissingLocaleFallsBackToBytes) {
    TResultOrder order("xx_NOWHERE.UTF-8");
    EXPECT_EQ(order.LocaleName(), "C");
    EXPECT_EQ(SortedBy(order, {"b", "a", "B"}), (std::vector<std::string>{"B", "a", "b"}));
}

TEST(ResultOrderTest, LeavesTheProcessLocaleAlone) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    TResultOrder order(UsLocale);
    EXPECT_TRUE(order.Less("a", "B"));
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

struct TEnvCase {
    const char* All;
    const char* Collate;
    const char* Lang;
    const char* Expected;
};

TEST(ResultOrderTest, UserCollationNameFollowsTheEnvironmentPrecedence) {
    const TEnvCase cases[] = {
        {"da_DK.UTF-8", "cs_CZ.UTF-8", "en_US.UTF-8", "da_DK.UTF-8"},
        {"", "cs_CZ.UTF-8", "en_US.UTF-8", "cs_CZ.UTF-8"},
        {nullptr, nullptr, "en_US.UTF-8", "en_US.UTF-8"},
        {"", "", "", "C"},
        {nullptr, nullptr, nullptr, "C"},
    };
    TScopedEnv all("LC_ALL"), collate("LC_COLLATE"), lang("LANG");
    for (const TEnvCase& c : cases) {
        all.Set(c.All);
        collate.Set(c.Collate);
        lang.Set(c.Lang);
        EXPECT_EQ(TResultOrder::UserCollationName(), c.Expected)
            << (c.All ? c.All : "-") << " / " << (c.Collate ? c.Collate : "-") << " / "
            << (c.Lang ? c.Lang : "-");
    }
}

// Locales where words of a-z do not sort as their bytes must not use the
// byte shortcut; the others should, or a large scan pays for collation.
TEST(ResultOrderTest, FastPathOnlyWhereTheLocaleAgrees) {
    const std::pair<const char*, bool> cases[] = {
        {"C", true},
        {UsLocale, true},
        {"de_DE.UTF-8", true},
        {DanishLocale, false},
        {"cs_CZ.UTF-8", false},
        {"hu_HU.UTF-8", false},
        {"lt_LT.UTF-8", false},
    };
    for (const auto& [name, fast] : cases) {
        TResultOrder order(name);
        ASSERT_EQ(order.LocaleName(), name) << MissingLocaleHint;
        EXPECT_EQ(order.FastPathEnabled(), fast) << name;
    }
}

// Property: whatever the words, Less agrees with comparing full sort keys, and
// in particular the byte shortcut for fast words never disagrees with the
// collation (checked on random words far longer than the start-up probes).
TEST(ResultOrderTest, FastAndKeyedComparisonsAgreeOnRandomWords) {
    for (const char* name : {UsLocale, "de_DE.UTF-8", DanishLocale, "hu_HU.UTF-8", "C"}) {
        TResultOrder order(name);
        ASSERT_EQ(order.LocaleName(), name) << MissingLocaleHint;
        std::mt19937 rng(2024);
        for (const TAlphabet alphabet : {TAlphabet::Lowercase, TAlphabet::Mixed}) {
            const std::vector<std::string> words = RandomWords(rng, 3000, alphabet);
            std::uniform_int_distribution<std::size_t> any(0, words.size() - 1);
            for (std::size_t i = 0; i + 1 < words.size(); ++i) {
                // The neighbour shares a prefix; the random one usually does not.
                for (const std::size_t j : {i + 1, any(rng)}) {
                    const std::string& a = words[i];
                    const std::string& b = words[j];
                    const int byKey = order.SortKey(a).compare(order.SortKey(b));
                    const int byOrder = order.Compare(a, b);
                    ASSERT_EQ(byOrder < 0, byKey < 0)
                        << name << ": " << Printable(a) << " vs " << Printable(b);
                    ASSERT_EQ(byOrder == 0, byKey == 0)
                        << name << ": " << Printable(a) << " vs " << Printable(b);
                }
            }
        }
    }
}

} // namespace
