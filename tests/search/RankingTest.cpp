// PlacesByRank: the highest rank first, ties in list order, whether the
// ranks are few values apart (counted) or far apart (compared).

#include "search/order/Ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// Places holds indexes into Ranks in the order expected back: Places[0] is the index of the
// highest rank.
struct TRankCase {
    const char* Name;
    std::vector<TRank> Ranks;
    std::vector<std::uint32_t> Places;
};

constexpr TRank Most = std::numeric_limits<TRank>::max();
constexpr TRank Least = std::numeric_limits<TRank>::min();

// In WorkedExample, 7 at index 3 comes first, then 5 at index 1, then the two 2s by index, 0
// before 2. In WholeRange the distance from Least to Most does not fit in a TRank, so a plain
// signed subtraction would overflow.
const TRankCase RankCases[] = {
    {"Empty", {}, {}},
    {"One", {4}, {0}},
    {"WorkedExample", {2, 5, 2, 7}, {3, 1, 0, 2}},
    {"AllEqualKeepTheirOrder", {3, 3, 3}, {0, 1, 2}},
    {"NegativeScores", {-1, 0, -5, 0}, {1, 3, 0, 2}},
    {"SpanJustCounted", {0, 65535, 0}, {1, 0, 2}},
    {"SpanJustCompared", {0, 65536, 0}, {1, 0, 2}},
    {"WholeRange", {Least, Most, 0, Least, Most}, {1, 4, 2, 0, 3}},
};

class RankingTest : public testing::TestWithParam<TRankCase> {};

TEST_P(RankingTest, HighestFirstTiesInListOrder) {
    EXPECT_EQ(PlacesByRank(GetParam().Ranks), GetParam().Places);
}

INSTANTIATE_TEST_SUITE_P(Cases, RankingTest, testing::ValuesIn(RankCases),
                         [](const auto& info) { return info.param.Name; });

// Both ways of sorting against a plain stable sort, on many ties.
TEST(RankingRandomTest, AgreesWithAStableSort) {
    std::mt19937_64 random(7);
    for (const TRank span : {TRank(3), TRank(40), TRank(70000), Most}) {
        std::vector<TRank> ranks(5000);
        std::uniform_int_distribution<TRank> pick(-span / 2, span / 2);
        for (TRank& rank : ranks) {
            // Dividing and multiplying by 1000 rounds toward zero, and the remainder adds -2 to 2.
            // Span 40 thus leaves at most five different ranks, and span 70000 at most 355 among
            // 5000 entries.
            rank = pick(random) / 1000 * 1000 + pick(random) % 3;
        }
        std::vector<std::uint32_t> want(ranks.size());
        for (std::uint32_t i = 0; i < want.size(); ++i) {
            want[i] = i;
        }
        // Indexes start ascending and equal ranks compare false both ways, so stability keeps ties
        // in list order.
        std::stable_sort(want.begin(), want.end(), [&ranks](std::uint32_t a, std::uint32_t b) {
            return ranks[a] > ranks[b];
        });
        EXPECT_EQ(PlacesByRank(ranks), want) << "span " << span;
    }
}

} // namespace
