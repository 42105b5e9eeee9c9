#include "search/order/Ranking.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace {

// Ranks that span fewer values than this, as the lengths and scores of
// words do, sort by counting: two plain passes over them.
constexpr TRank CountedSpan = TRank(1) << 16;

// The counting sort. With ranks {2, 5, 2, 7} (lowest 2, highest 7) the
// buckets run from 7 down to 2: counts 7:1 5:1 2:2, so each bucket's first
// place is 7:0 5:1 2:2; the ranks then go, in their order, to the next place
// of their bucket: place 0 (rank 2) to 2, place 1 to 1, place 2 to 3,
// place 3 to 0.
std::vector<std::uint32_t> CountingOrder(const std::vector<TRank>& ranks, TRank lowest,
                                         TRank highest) {
    const auto bucket = [highest](TRank rank) { return static_cast<std::size_t>(highest - rank); };
    std::vector<std::size_t> next(static_cast<std::size_t>(highest - lowest) + 2, 0);
    for (const TRank rank : ranks) {
        ++next[bucket(rank) + 1];
    }
    for (std::size_t b = 1; b < next.size(); ++b) {
        next[b] += next[b - 1];
    }
    std::vector<std::uint32_t> places(ranks.size());
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        places[next[bucket(ranks[i])]++] = static_cast<std::uint32_t>(i);
    }
    return places;
}

} // namespace

std::vector<std::uint32_t> PlacesByRank(const std::vector<TRank>& ranks) {
    if (ranks.empty()) {
        return {};
    }
    const auto [lowest, highest] = std::minmax_element(ranks.begin(), ranks.end());
    // Compared as unsigned: the span of any two ranks fits.
    if (static_cast<std::uint64_t>(*highest) - static_cast<std::uint64_t>(*lowest) <
        static_cast<std::uint64_t>(CountedSpan)) {
        return CountingOrder(ranks, *lowest, *highest);
    }
    std::vector<std::uint32_t> places(ranks.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        places[i] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(places.begin(), places.end(),
                     [&ranks](std::uint32_t a, std::uint32_t b) { return ranks[a] > ranks[b]; });
    return places;
}
