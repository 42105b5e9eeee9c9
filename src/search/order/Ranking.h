#pragma once
// "Highest first, ties in list order": the order of the window's table by
// letters or by score and of vortello-find --sort=length and --sort=score.

#include <cstdint>
#include <vector>

// A hit's letters or its score.
using TRank = std::int64_t;

// The places 0 to ranks.size() - 1 of a list, the highest rank first and
// places of equal rank in their own order (a stable sort). For example the
// ranks {2, 5, 2, 7} give {3, 1, 0, 2}.
std::vector<std::uint32_t> PlacesByRank(const std::vector<TRank>& ranks);
