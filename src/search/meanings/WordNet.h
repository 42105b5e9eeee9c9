#pragma once
// English meanings from WordNet's database files (index.noun, data.noun,
// noun.exc, ... as Debian's wordnet-base installs them in
// /usr/share/wordnet). The sorted index files are searched in place, the
// data files read line by line at the offsets the index gives; an inflected
// word is reduced to its base forms first, with the exception lists and the
// suffix rules of each part of speech.

#include "search/meanings/Meaning.h"
#include "search/meanings/MeaningFile.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TWordNet {
  public:
    // Noun, verb, adjective, adverb.
    static constexpr int PartCount = 4;
    // Debian's folder.
    static constexpr const char* DefaultFolder = "/usr/share/wordnet";

    // Whether folder holds a WordNet database (its noun index).
    static bool IsInstalled(const std::string& folder);

    // Opens the files of folder (ending in '/' or not). A part of speech
    // whose index or data file is missing is left out; throws
    // EMeaningDataError when none is there or an exception list is
    // malformed.
    explicit TWordNet(const std::string& folder);
    ~TWordNet();

    // Every meaning of word and of its base forms, nouns first, then verbs,
    // adjectives and adverbs, each in WordNet's order of senses. Case does
    // not matter; the words of a phrase are separated by spaces or
    // underscores. Throws EMeaningDataError on a malformed line.
    std::vector<TMeaning> Lookup(std::string_view word) const;

    // The forms of word that the index of the part of speech (0 noun,
    // 1 verb, 2 adjective, 3 adverb) holds: word itself, its exceptions'
    // base forms, then what the suffix rules give, each once.
    std::vector<std::string> BaseForms(std::string_view word, int partOfSpeech) const;

  private:
    struct TPart;
    std::vector<std::unique_ptr<TPart>> Parts;

    // The synset offsets of an index line for lemma (WordNet's form: lower
    // case, '_' between words), empty when the index lacks it.
    std::vector<std::uint64_t> Synsets(const TPart& part, std::string_view lemma) const;
};

// WordNet's form of a word: ASCII letters in lower case, each space '_'.
std::string WordNetLemma(std::string_view word);
