#pragma once
// vortello-find's command line: one table of its options, read into the
// search's options (search/SearchOptions.h) and checked by their one check.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/SearchOptions.h"

constexpr const char* FindProgram = "vortello-find";

enum class TFindAction {
    Search,
    Help,
    Version,
    UsageError,
};

// The order hits are printed in.
enum class TSortOrder {
    None,   // the dictionary's, as found
    Words,  // the window's list order
    Length, // most letters first, ties in the window's list order
    Score,  // highest score first (with an alphabet), ties in the list order
    Common, // most common first (search/words/Commonness.h), ties in the list order
};

// How the hits are printed, and which of them: vortello-find's alone.
struct TFindOutput {
    TSortOrder Sort = TSortOrder::None;
    // Only the number of hits (or phrases), not the hits.
    bool CountOnly = false;
    // Each hit with its score in the alphabet.
    bool Score = false;
    // Only hits of this commonness level or a more common one (a smaller
    // level; search/words/Commonness.h); unset: every hit.
    std::optional<std::uint32_t> CommonAtMost;
    // Each hit with its commonness level.
    bool Commonness = false;
};

// What the command line asks for.
struct TFindArgs {
    TFindAction Action = TFindAction::Search;
    TSearchOptions Search;
    TFindOutput Output;
    // Empty: the default dictionary beside the program; "-": standard input.
    std::string Dictionary;
    // As given to --alphabet; Search.Alphabet is the alphabet it names.
    std::string AlphabetName;
    // With UsageError: what is wrong (empty when the usage says it all), and
    // whether the whole usage follows it rather than a hint at --help.
    std::string Error;
    bool ShowUsage = false;
    // --meaning: print the meanings of the word instead of searching.
    bool Meaning = false;
};

// What the arguments are read against: the letters when neither --bytes
// nor --chars is given, and the folder whose LangSettings.ini lists the
// alphabets --alphabet names (ending in a separator).
struct TFindContext {
    TLetterMode DefaultLetters = TLetterMode::Bytes;
    std::string AlphabetDir;
};

// Reads the arguments after the program's name.
TFindArgs ParseFindArgs(const std::vector<std::string>& args, const TFindContext& context = {});

// The flag that names the option ("--blanks", "--sort=score").
const char* FindOptionFlag(TSearchOption option);

// What is wrong with the search and its output options together, in the
// order the finder reports it; Kind None when the search can run.
TSearchOptionsError FindOptionsError(const TFindArgs& args);

// The search options' error as vortello-find words it, naming flags.
std::string FindErrorText(const TSearchOptionsError& error);

// The --help text.
std::string FindUsageText();

// How the usage writes an option: its name ("--blanks") and one form it is
// typed in ("--blanks N", "--sort=length").
struct TFindOptionForm {
    std::string Name;
    std::string Form;
};

// Every form of every option, in the table's order: the option with its
// value's name, then each value it takes only after "=".
std::vector<TFindOptionForm> FindOptionForms();

// Every option's name as it is typed ("--sort", "--max-words"), in the
// table's order; the value an option takes is not part of its name.
std::vector<std::string> FindOptionNames();
