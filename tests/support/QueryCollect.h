#pragma once
// The word modes and phrase options of the plain model as the program's, a
// sink that keeps the hits a word query accepts, as vortello-find does with
// its word modes, and the phrases of a search as text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"
#include "search/words/WordModes.h"
#include "support/PlainModel.h"

inline TWordModes ToModes(const Plain::TModes& m) {
    TWordModes modes;
    modes.Blanks = m.Blanks;
    modes.MinLetters = m.MinLetters;
    modes.MaxLetters = m.MaxLetters;
    modes.Exact = m.Exact;
    modes.HasPattern = m.HasPattern;
    modes.Pattern = m.Pattern;
    modes.Chars = m.Chars;
    modes.IgnoreCase = m.IgnoreCase;
    modes.Alphabet = m.Alphabet;
    return modes;
}

class TQueryCollect : public THitSink {
  public:
    // As the finder does, the query tests the hits unless the scan's bound
    // decides them.
    explicit TQueryCollect(const TWordQuery& query) : Query(query), Test(!query.ScanDecides()) {}
    void Hit(std::string_view word) override {
        if (!Test || Query.Matches(word)) {
            Hits.emplace_back(word);
        }
    }
    const TWordQuery& Query;
    const bool Test;
    std::vector<std::string> Hits;
};

inline TPhraseOptions ToPhraseOptions(const Plain::TPhraseModes& m) {
    TPhraseOptions options;
    options.MaxWords = m.MaxWords;
    options.MinLetters = m.MinLetters;
    options.MaxLetters = m.MaxLetters;
    options.Chars = m.Chars;
    options.IgnoreCase = m.IgnoreCase;
    return options;
}

// Runs a search that has read its dictionary and returns its phrases, words
// one space apart, up to `most` of them; found gets the search's own count.
inline std::vector<std::string> CollectPhrases(TPhraseSearch& search, std::uint64_t& found,
                                               std::size_t most = ~std::size_t{0}) {
    std::vector<std::string> phrases;
    found = search.Run([&](const std::string_view* words, std::size_t count) {
        std::string phrase;
        for (std::size_t i = 0; i < count; ++i) {
            phrase += (i ? " " : "") + std::string(words[i]);
        }
        phrases.push_back(phrase);
        return phrases.size() < most;
    });
    return phrases;
}
