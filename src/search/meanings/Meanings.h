#pragma once
// The meanings of a word in one language, from every source installed for
// it: WordNet for English, and each dictd database that explains words of
// the language. Opened once per language: opening reads each dictd index
// through once (some 100 ms for a 13 MB one), so a window does it off its
// thread. A lookup reads only the few lines and chunks it needs, in a few
// milliseconds, and may run on any thread, several at once: Lookup is
// const and changes nothing.

#include "search/meanings/Meaning.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TWordNet;
class TDictdDatabase;

// Where the sources are installed.
struct TMeaningFolders {
    std::string WordNet = "/usr/share/wordnet";
    std::string Dictd = "/usr/share/dictd";
};

struct TMeaningLookup {
    std::vector<TMeaning> Meanings;
    // One text per source that failed ("<file>: <fault>"); the other
    // sources' meanings are still there.
    std::vector<std::string> Errors;
};

class TMeanings {
  public:
    // language: ISO 639-3, as the dictionaries beside the program are named
    // ("eng", "deu"). A missing source is left out; one that cannot be
    // opened is left out and its error kept in OpenErrors. Never throws
    // EMeaningDataError.
    explicit TMeanings(std::string language, const TMeaningFolders& folders = {});
    ~TMeanings();
    TMeanings(const TMeanings&) = delete;
    TMeanings& operator=(const TMeanings&) = delete;

    const std::string& Language() const { return LanguageCode; }
    bool HasSources() const { return WordNet != nullptr || !Databases.empty(); }
    // "WordNet", then the dictd databases' names in file name order.
    std::vector<std::string> SourceNames() const;
    const std::vector<std::string>& OpenErrors() const { return Errors; }

    // WordNet's meanings first, then each database's.
    TMeaningLookup Lookup(std::string_view word) const;

  private:
    std::string LanguageCode;
    std::unique_ptr<TWordNet> WordNet;
    std::vector<std::unique_ptr<TDictdDatabase>> Databases;
    std::vector<std::string> Errors;
};

// What to say when a language has no source installed: the Debian
// packages that provide its meanings ("Meanings in English come with the
// Debian package wordnet-base or dict-gcide."), or that none is known.
std::string MissingMeaningsText(std::string_view language);

// The language of a dictionary, by its file name: Dict_deu.txt beside the
// program is "deu", Debian's word lists are named by theirs
// (american-english, ngerman, ...); empty when the name does not tell.
std::string DictionaryLanguage(std::string_view dictionaryPath);
