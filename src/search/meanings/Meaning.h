#pragma once
// One meaning of a word as a source gives it, and the error of a source
// whose files are malformed.

#include <stdexcept>
#include <string>

struct TMeaning {
    // "WordNet", or the name of a dictd database ("gcide").
    std::string Source;
    // The entry's own form of the word: the base form of an inflected word
    // ("retina" for "retinas"), spaces between the words of a phrase.
    std::string Headword;
    // "noun", "verb", "adjective", "adverb"; empty where the source gives none.
    std::string PartOfSpeech;
    // The definition, on one line: runs of white space are one space.
    std::string Gloss;
};

// The meanings one source gives for one word take at most this much text;
// more is malformed data, refused before it is read.
constexpr std::size_t MaxMeaningBytes = 8 << 20;

// A source's file that cannot be read or is not in its format: the text
// names the file and the fault.
class EMeaningDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
