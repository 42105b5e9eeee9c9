#pragma once
// vortello-find's command line: one table of its options, read into the
// search's options (search/SearchOptions.h) and checked by their one check.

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

// What the command line asks for.
struct TFindArgs {
    TFindAction Action = TFindAction::Search;
    TSearchOptions Search;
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
