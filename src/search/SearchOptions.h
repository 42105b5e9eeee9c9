#pragma once
// One search as a front end describes it: the word, how its letters are
// read, every mode that narrows the hits and phrase mode; how the hits are
// then given is each front end's own. vortello-find and the window fill the
// same type and check it with SearchOptionsError, so both refuse the same
// searches; each words the error in its own terms.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "search/phrases/PhraseAnagrams.h"
#include "search/words/Alphabet.h"
#include "search/words/WordModes.h"

// What a letter is (search/Letters.h).
enum class TLetterMode {
    Bytes, // each byte
    Chars, // each character of UTF-8 text; a stray byte is a letter of its own
};

// The letters of the user's text encoding (LC_CTYPE, as grep and wc -m read
// it): characters in a UTF-8 locale, bytes in any other, the C locale
// included.
TLetterMode LocaleLetterMode();

struct TSearchOptions {
    // The source word; in phrase mode, spaces only separate its words.
    std::string Word;
    TLetterMode Letters = TLetterMode::Bytes;
    // Upper and lower case are one letter (ASCII letters in byte mode;
    // Unicode simple case folding with characters).
    bool IgnoreCase = false;
    // Letters of a hit that may be blank tiles, 0 to MaxBlanks; unset:
    // none, and not given (phrase mode takes no blanks, not even 0).
    std::optional<unsigned> Blanks;
    // Letters of a hit (in phrase mode, of each word); unset: no bound.
    std::optional<std::size_t> MinLetters;
    std::optional<std::size_t> MaxLetters;
    // Only hits that use every letter of the word and every blank.
    bool Exact = false;
    // A pattern each hit matches as a whole (see TWordQuery); unset: none.
    std::optional<std::string> Pattern;
    // Phrase anagrams instead of single words, with at most MaxWords words
    // each (unset: no limit; from 1 to MaxPhraseWords).
    bool Phrases = false;
    std::optional<std::size_t> MaxWords;
    // Each distinct hit once, however often the dictionary holds it.
    bool Unique = false;
    // Letters are this game alphabet's tiles (Letters and IgnoreCase then
    // do not apply); none: letters as written.
    std::shared_ptr<const TAlphabet> Alphabet;

    static constexpr unsigned MaxBlanks = TWordModes::MaxBlanks;
    static constexpr std::size_t MaxPhraseWords = 100000000;
};

// An option of a search, as an error names it; each front end has its own
// word for it (vortello-find its flag, the window its caption). Sort,
// SortByScore, Score, Common and Commonness are vortello-find's output
// options (cli/FindArgs.h), which its own check raises.
enum class TSearchOption {
    Blanks,
    MinLetters,
    MaxLetters,
    Exact,
    Pattern,
    Sort,
    SortByScore,
    Score,
    Phrases,
    MaxWords,
    Common,
    Commonness,
};

// Why a search cannot run.
enum class TSearchOptionsErrorKind {
    None,
    OutOfRange,                // Option's Value is outside Low to High
    MinAboveMax,               // MinLetters above MaxLetters
    NeedsAlphabet,             // Option needs a game alphabet
    NeedsPhrases,              // Option needs phrase mode
    NotWithPhrases,            // Option cannot be used in phrase mode
    WordNotInAlphabet,         // the word has letters that are no tiles of Alphabet
    PatternNotInAlphabet,      // Letters of the pattern are no tiles of Alphabet
    PatternRangeNotInAlphabet, // Letters, a range's end, is no one tile
    PatternBackslashAtEnd,
    PatternUnclosedSet,
};

// What SearchOptionsError finds: a kind and what it concerns, for each
// front end to word in its own terms.
struct TSearchOptionsError {
    TSearchOptionsErrorKind Kind = TSearchOptionsErrorKind::None;
    TSearchOption Option = TSearchOption::Blanks;
    // With OutOfRange: the value and its range.
    std::size_t Value = 0;
    std::size_t Low = 0;
    std::size_t High = 0;
    // With the alphabet's kinds: the letters and the alphabet's name.
    std::string Letters;
    std::string Alphabet;

    explicit operator bool() const { return Kind != TSearchOptionsErrorKind::None; }
};

// Why the search cannot run; Kind None when it can. Checks each value's
// range, the rules between options and that the pattern compiles.
// vortello-find and the window word it each in their own terms.
TSearchOptionsError SearchOptionsError(const TSearchOptions& options);

// The error a query raised, as an options error.
TSearchOptionsError SearchOptionsErrorOf(const EWordQueryError& error);

// Whether a word mode narrows the hits beyond the plain letter test, so that
// the scan runs on TWordQuery::ScanSource and the query has its say.
bool HasWordMode(const TSearchOptions& options);

// The options of the single-word query and of the phrase search. Letters
// as characters become bytes where the two cannot differ: an ASCII word and
// pattern without blanks or ignore case (no hit can then hold a character
// of more than one byte).
TWordModes WordModesOf(const TSearchOptions& options);
TPhraseOptions PhraseOptionsOf(const TSearchOptions& options);
