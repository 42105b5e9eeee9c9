#pragma once
// A sink that keeps the hits a word query accepts, as vortello-find does
// with its word modes.

#include <string>
#include <string_view>
#include <vector>

#include "search/DictScan.h"
#include "search/WordModes.h"

class TQueryCollect : public THitSink {
  public:
    explicit TQueryCollect(const TWordQuery& query) : Query(query) {}
    void Hit(std::string_view word) override {
        if (Query.Matches(word))
            hits.emplace_back(word);
    }
    const TWordQuery& Query;
    std::vector<std::string> hits;
};
