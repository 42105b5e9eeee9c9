#pragma once
// The word modes and phrase options of the plain model as the program's,
// the hits of the program's word search (TWordSearch) over a dictionary
// held in a file descriptor, and the phrases of a search as text.

#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "search/SearchOptions.h"
#include "search/WordSearch.h"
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

// The model's modes as a front end fills them in its options: letters as
// characters become bytes there where they cannot differ.
inline TSearchOptions ToOptions(const std::string& word, const Plain::TModes& m, bool unique) {
    TSearchOptions options;
    options.Word = word;
    options.Letters = m.Chars ? TLetterMode::Chars : TLetterMode::Bytes;
    options.IgnoreCase = m.IgnoreCase;
    if (m.Blanks > 0) {
        options.Blanks = m.Blanks;
    }
    if (m.MinLetters > 0) {
        options.MinLetters = m.MinLetters;
    }
    if (m.MaxLetters != ~std::size_t{0}) {
        options.MaxLetters = m.MaxLetters;
    }
    options.Exact = m.Exact;
    if (m.HasPattern) {
        options.Pattern = m.Pattern;
    }
    options.Alphabet = m.Alphabet;
    options.Unique = unique;
    return options;
}

// The first of each distinct hit, in order: the hits with Unique.
inline std::vector<std::string> FirstOfEach(const std::vector<std::string>& hits) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> first;
    for (const std::string& hit : hits) {
        if (seen.insert(hit).second) {
            first.push_back(hit);
        }
    }
    return first;
}

// What a word search gave: its hits in order, as its sink got them, and its
// own counts.
struct TWordSearchResult {
    std::vector<std::string> Hits;
    std::uint64_t HitCount = 0;
    std::uint64_t Lines = 0;
    std::uint64_t Shares = 0;
};

// Runs search (made on a TDictFile of fd) to the end on pace.
inline TWordSearchResult RunWordSearch(TWordSearch& search, const TWordSearchPace& pace) {
    class TCollect : public THitSink {
      public:
        void Hit(std::string_view word) override { Hits.emplace_back(word); }
        std::vector<std::string> Hits;
    } sink;
    search.Run(pace, sink);
    return {std::move(sink.Hits), search.Hits(), search.Lines(), search.Shares()};
}

// The word search of options over the dictionary in fd, read from its start.
inline TWordSearchResult WordSearchHits(int fd, const TSearchOptions& options,
                                        const TWordSearchPace& pace) {
    ::lseek(fd, 0, SEEK_SET);
    TDictFile file(fd, "dict");
    TWordSearch search(options, file);
    return RunWordSearch(search, pace);
}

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
