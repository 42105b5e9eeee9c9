#pragma once
// The word modes of the plain model as the program's, and a sink that keeps
// the hits a word query accepts, as vortello-find does with its word modes.

#include <string>
#include <string_view>
#include <vector>

#include "search/DictScan.h"
#include "search/WordModes.h"
#include "support/PlainModel.h"

inline TWordModes ToModes(const plain::TModes& m) {
    TWordModes modes;
    modes.Blanks = m.blanks;
    modes.MinLetters = m.minLetters;
    modes.MaxLetters = m.maxLetters;
    modes.Exact = m.exact;
    modes.HasPattern = m.hasPattern;
    modes.Pattern = m.pattern;
    modes.Chars = m.chars;
    modes.IgnoreCase = m.ignoreCase;
    return modes;
}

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
