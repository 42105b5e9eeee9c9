/*
 * Turns the command line into a TFindArgs and words everything said about it: error messages, the
 * help and the lists of option names and forms. The Options table drives both halves, since each
 * row holds a function that stores the option's value beside the strings that describe it.
 * ParseFindArgs runs those functions in the order typed, then loads the alphabet, then has
 * FindOptionsError judge the options together, so a rule between two options does not depend on
 * which was typed first. Wrong arguments come back as a TFindArgs whose Action is UsageError, with
 * the text in Error.
 */
#include "cli/FindArgs.h"

#include "Unit_Data/Unit_Alphabets.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

// How an option takes its value: none, "--name VALUE" or "--name=VALUE",
// or only as "--name=VALUE" (so that "--sort listen" keeps its word).
enum class TValueKind { None, Required, Attached };

// Sets what the option (with its value) asks for; returns the error text,
// or empty.
using TTake = std::string (*)(std::string_view value, TFindArgs& args);

// One value of an option that takes only "--name=VALUE", with its help.
struct TOptionChoice {
    // The bare word after "=", such as "length"; the forms and the help put the option's name and
    // "=" before it.
    const char* Value;
    const char* Help;
};

// An option: how it is read, and how --help, the manual page and the help
// page word it. A new field gets a default, so that a row may leave it out.
struct TOptionDecl {
    // Includes the two dashes, because FindOption compares it with the argument as typed, up to
    // any "=".
    const char* Name;
    TValueKind Value;
    // A plain function pointer keeps the table constexpr, so the lambdas in it may capture
    // nothing. They must also return std::string exactly, which is why those that return a literal
    // spell the type out.
    TTake Take;
    // The value's name in the usage ("--blanks N"); empty for none.
    const char* ValueName = "";
    // What it does in a search for single words; empty: not listed there.
    // Lines after the first are continued under it.
    const char* Help = "";
    // What it does with --phrases; empty: not listed there.
    const char* PhraseHelp = "";
    // The values of an Attached option, each listed on its own line.
    const TOptionChoice* Choices = nullptr;
    // Has to match the length of Choices, as the loops over the choices trust it; 0 goes with a
    // null Choices.
    std::size_t ChoiceCount = 0;
    // A number's largest value, which the help adds as "(0 to N)"; 0: none.
    std::size_t MaxValue = 0;
};

// A whole decimal number that fits in value: no sign, no space, no
// leftover.
template <typename T> bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign only for signed types, so "-1" fails here because T is
    // unsigned in each use. It stops at the first character that is no digit: "12x" leaves stop at
    // the x, short of end, and is refused. An empty text or a number too large for T sets error
    // and leaves value as it was.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Shared by --min and --max, which differ only in the name shown and the field filled. Whether the
// minimum exceeds the maximum cannot be judged here, as the other option may still follow; that
// waits for FindOptionsError.
std::string TakeLetters(std::string_view name, std::string_view value,
                        std::optional<std::size_t>& letters) {
    std::size_t n = 0;
    if (!ParseNumber(value, n)) {
        return std::string(name) + " takes a number of letters, not " + Quoted(value);
    }
    // Setting the optional even for 0 keeps "--min 0" distinct from no --min at all.
    letters = n;
    return "";
}

// These rows feed the help and FindOptionForms only. The values accepted are compared one by one
// in the function of --sort below, so a new order needs a row here and a branch there.
constexpr TOptionChoice SortChoices[] = {
    {"length", "print the longest hits first, ties in the window's order"},
    {"score", "print the highest scores first, ties in the window's order"},
    {"common", "print the most common hits first, ties in the window's order"},
};

// One declaration per option, in the order of the usage text (options of
// phrase mode alone come first in its part).
constexpr TOptionDecl Options[] = {
    {"--sort", TValueKind::Attached,
     [](std::string_view value, TFindArgs& args) -> std::string {
         // Tests for a null pointer, not for an empty view: a bare --sort arrives with no data,
         // while "--sort=" arrives as an empty view into the argument and falls through to the
         // error below.
         if (value.data() == nullptr) {
             // --sort=length given as well keeps its order.
             if (args.Output.Sort == TSortOrder::None) {
                 args.Output.Sort = TSortOrder::Words;
             }
             return "";
         }
         if (value == "length") {
             args.Output.Sort = TSortOrder::Length;
         } else if (value == "score") {
             args.Output.Sort = TSortOrder::Score;
         } else if (value == "common") {
             args.Output.Sort = TSortOrder::Common;
         } else {
             return "--sort takes no value, 'length', 'score' or 'common', not " + Quoted(value);
         }
         return "";
     },
     "", "print the hits in the order of the window's list", "", SortChoices,
     std::size(SortChoices)},
    {"--count", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Output.CountOnly = true;
         return "";
     },
     "", "print only the number of hits", "print only the number of phrases"},
    {"--unique", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Unique = true;
         return "";
     },
     "",
     "print each word once: a line the dictionary repeats comes\n"
     "where it first occurs (with --sort, once in its place)"},
    {"--score", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Output.Score = true;
         return "";
     },
     "", "print each hit with its score (a tab between them)"},
    {"--common", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         std::uint32_t level = 0;
         if (!ParseNumber(value, level)) {
             return "--common takes a commonness level (a whole number such as 10, 35 or 60), "
                    "not " +
                    Quoted(value);
         }
         // Any level that fits 32 bits is taken, 0 included; being set, not being nonzero, is what
         // turns the filter on.
         args.Output.CommonAtMost = level;
         return "";
     },
     "N",
     "only hits of commonness level N or a more common one (10 the\nmost common English words, 95 "
     "the rarest); the levels are\nread from DICTIONARY's .common file beside it"},
    {"--commonness", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Output.Commonness = true;
         return "";
     },
     "",
     "print each hit with its commonness level (a tab between\nthem; - for a word the .common file "
     "lacks)"},
    {"--blanks", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         // The range is the options' check too; here the text shows the
         // value as typed.
         unsigned blanks = 0;
         if (!ParseNumber(value, blanks) || blanks > TSearchOptions::MaxBlanks) {
             return "--blanks takes a number from 0 to " +
                    std::to_string(TSearchOptions::MaxBlanks) + ", not " + Quoted(value);
         }
         // Reached only with a number in range, so a refused value never gets into the search
         // options.
         args.Search.Blanks = blanks;
         return "";
     },
     "N", "up to N letters of a hit may be blank tiles", "", nullptr, 0, TSearchOptions::MaxBlanks},
    {"--min", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) {
         return TakeLetters("--min", value, args.Search.MinLetters);
     },
     "N", "only hits of at least N letters", "each word of at least N letters"},
    {"--max", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) {
         return TakeLetters("--max", value, args.Search.MaxLetters);
     },
     "N", "only hits of at most N letters", "each word of at most N letters"},
    {"--exact", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Exact = true;
         return "";
     },
     "", "only hits that use every letter of WORD (and every blank)"},
    {"--pattern", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         // Copied as typed, without a look at its form: an --alphabet or --chars later on the line
         // can still change what counts as a letter.
         args.Search.Pattern = std::string(value);
         return "";
     },
     "GLOB",
     "only hits the pattern matches as a whole: ? one letter,\n"
     "* any letters, [abc], [a-z], [!abc], \\ takes the next\n"
     "character literally (e.g. --pattern '?a??e')"},
    {"--bytes", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         // Shares one field with --chars, so the later of the two on the command line wins.
         args.Search.Letters = TLetterMode::Bytes;
         return "";
     },
     "", "letters are bytes, whatever the locale"},
    {"--chars", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Letters = TLetterMode::Chars;
         return "";
     },
     "",
     "letters are the characters of UTF-8 text, whatever the\n"
     "locale; a byte outside a valid sequence is a letter of its own",
     "letters are UTF-8 characters instead of bytes"},
    {"--ignore-case", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.IgnoreCase = true;
         return "";
     },
     "",
     "upper and lower case are the same letter (ASCII letters;\n"
     "with characters, Unicode simple case folding)",
     "upper and lower case are the same letter (ASCII letters;\n"
     "with --chars, Unicode simple case folding)"},
    {"--alphabet", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         // An empty AlphabetName means that no alphabet was asked for, so without this test
         // "--alphabet=" would be silently ignored.
         if (value.empty()) {
             return "--alphabet needs the name or file of an alphabet";
         }
         args.AlphabetName = std::string(value);
         return "";
     },
     "NAME",
     "letters are the tiles of a game alphabet, by its name\n"
     "(English, Deutsch, Fran\xC3\xA7"
     "ais, Espa\xC3\xB1"
     "ol, \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9)\n"
     "or file: case and accents fold as that game has them, blanks,\n"
     "lengths and patterns count tiles; scores for --score",
     "letters are the alphabet's tiles, each word cut on its own"},
    {"--meaning", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         // Leaves Action at Search, so unlike --help it does not end the parsing: the remaining
         // arguments are read and checked as for a search.
         args.Meaning = true;
         return "";
     },
     "",
     "print the meanings of WORD instead, one a line, from\n"
     "WordNet and dictd dictionaries in DICTIONARY's language:\n"
     "HEADWORD (PART OF SPEECH, SOURCE): GLOSS"},
    {"--help", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         // Any Action other than Search makes ParseFindArgs return right after this option.
         args.Action = TFindAction::Help;
         return "";
     },
     "", "show this help and exit"},
    {"--version", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Action = TFindAction::Version;
         return "";
     },
     "", "show the version and exit"},
    {"--phrases", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Phrases = true;
         return "";
     },
     "", "",
     "print every combination of dictionary words that together\n"
     "use exactly the letters of WORD (spaces in WORD only\n"
     "separate words), one phrase a line, as they are found"},
    {"--max-words", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         std::size_t n = 0;
         // Only text that is no number is refused here; 0 parses and is stored. The message has
         // the same shape as the one FindErrorText gives for --max-words out of range, so the two
         // should change together.
         if (!ParseNumber(value, n)) {
             return "--max-words needs a number from 1 on: " + std::string(value);
         }
         args.Search.MaxWords = n;
         return "";
     },
     "K", "", "at most K words a phrase (default: no limit)"},
};

// Only the full name matches, so "--uni" does not stand for --unique. The pointer leads into the
// constant table and stays valid; null means there is no such option.
const TOptionDecl* FindOption(std::string_view name) {
    for (const TOptionDecl& option : Options) {
        if (name == option.Name) {
            return &option;
        }
    }
    return nullptr;
}

// Starts from a fresh TFindArgs, so nothing read before the error reaches the caller, who gets
// just the error and the choice between full usage and hint.
TFindArgs UsageError(std::string text, bool showUsage = false) {
    TFindArgs args;
    args.Action = TFindAction::UsageError;
    args.Error = std::move(text);
    args.ShowUsage = showUsage;
    return args;
}

} // namespace

// The first error ends the reading and is the one reported. Options and operands may be mixed:
// "cat --count words.txt" gives the operands "cat" and "words.txt". The context supplies only the
// default letters and the alphabet folder.
TFindArgs ParseFindArgs(const std::vector<std::string>& args, const TFindContext& context) {
    TFindArgs parsed;
    // Has to come before the loop, so that --bytes or --chars can replace it.
    parsed.Search.Letters = context.DefaultLetters;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is an operand because it names standard input, and an empty argument is one
        // too. After "--" everything is an operand, so "-- --sort" searches for the word "--sort".
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first "=" divides: "--pattern=a=b" has the name "--pattern" and the value
        // "a=b". Without one, find returns npos and substr takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        // Options with a single dash, such as "-h", are not looked up and end up as unknown.
        const TOptionDecl* option = arg.compare(0, 2, "--") == 0 ? FindOption(name) : nullptr;
        if (!option) {
            return UsageError("unknown option: " + arg, true);
        }
        // A null view: no value given.
        std::string_view value;
        if (equals != std::string::npos) {
            // Refuses even an empty value, as in "--count=".
            if (option->Value == TValueKind::None) {
                return UsageError(std::string(name) + " takes no value");
            }
            value = std::string_view(arg).substr(equals + 1);
        } else if (option->Value == TValueKind::Required) {
            if (i + 1 == args.size()) {
                return UsageError(std::string(name) + " needs a value");
            }
            // The next argument is the value whatever it looks like: "--pattern --exact" searches
            // with the pattern "--exact". Advancing i keeps the loop from reading it again as an
            // option or operand. The view points into args, which outlives the call to Take.
            value = args[++i];
        }
        if (std::string error = option->Take(value, parsed); !error.empty()) {
            return UsageError(std::move(error));
        }
        // --help or --version returns at once, before the alphabet is loaded or a word is asked
        // for. Arguments after it are not read, but an error in one before it has already been
        // returned.
        if (parsed.Action != TFindAction::Search) {
            return parsed;
        }
    }
    // Stored before the number of operands is checked, because FindOptionsError below judges the
    // search with its word.
    if (!operands.empty()) {
        parsed.Search.Word = operands[0];
    }
    // Waits until all options are read, so of several --alphabet options only the last is loaded,
    // and a failure to load it is reported after any error in a single option.
    if (!parsed.AlphabetName.empty()) {
        try {
            parsed.Search.Alphabet =
                std::make_shared<TAlphabet>(FindAlphabet(context.AlphabetDir, parsed.AlphabetName));
        } catch (const EAlphabetError& e) {
            return UsageError(e.what());
        }
    }
    // What is wrong with the options is said even before a missing word.
    if (const TSearchOptionsError error = FindOptionsError(parsed)) {
        return UsageError(FindErrorText(error));
    }
    // Too few or too many operands get the full usage with no message of their own. With exactly
    // one, Dictionary stays empty, which stands for the default.
    if (operands.empty() || operands.size() > 2) {
        return UsageError("", true);
    }
    if (operands.size() == 2) {
        parsed.Dictionary = operands[1];
    }
    return parsed;
}

// Returns the first problem in a fixed order, whatever the order on the command line. For example,
// "--phrases --score" without an alphabet is told that --score needs --alphabet; once an alphabet
// is given, the phrase check further down says that --score cannot be used with --phrases.
TSearchOptionsError FindOptionsError(const TFindArgs& args) {
    using Kind = TSearchOptionsErrorKind;
    const TFindOutput& output = args.Output;
    // Asked once, but returned at different points below depending on its kind, so that the checks
    // on the output options fall between the search's own.
    const TSearchOptionsError search = SearchOptionsError(args.Search);
    // Fills only the kind and the option, which is all FindErrorText reads for NeedsAlphabet and
    // NotWithPhrases.
    const auto error = [](Kind kind, TSearchOption option) {
        TSearchOptionsError e;
        e.Kind = kind;
        e.Option = option;
        return e;
    };
    // Values out of range come first, then what needs an alphabet, then
    // what phrase mode cannot take (the search's own options first).
    if (search.Kind == Kind::OutOfRange || search.Kind == Kind::MinAboveMax) {
        return search;
    }
    if (!args.Search.Alphabet) {
        if (output.Score) {
            return error(Kind::NeedsAlphabet, TSearchOption::Score);
        }
        if (output.Sort == TSortOrder::Score) {
            return error(Kind::NeedsAlphabet, TSearchOption::SortByScore);
        }
    }
    if (search.Kind == Kind::NeedsPhrases || search.Kind == Kind::NotWithPhrases) {
        return search;
    }
    // Covers the output options that phrase mode refuses; CountOnly is absent because RunPhrases
    // honours it.
    if (args.Search.Phrases) {
        if (output.Sort != TSortOrder::None) {
            return error(Kind::NotWithPhrases, TSearchOption::Sort);
        }
        if (output.Score) {
            return error(Kind::NotWithPhrases, TSearchOption::Score);
        }
        if (output.CommonAtMost) {
            return error(Kind::NotWithPhrases, TSearchOption::Common);
        }
        if (output.Commonness) {
            return error(Kind::NotWithPhrases, TSearchOption::Commonness);
        }
    }
    // Either None or a kind not singled out above, such as a fault in the pattern.
    return search;
}

// The flags are spelled here a second time, apart from the Options table, so renaming an option
// means changing both. Without a default case, compilers can warn when a new TSearchOption has no
// flag.
const char* FindOptionFlag(TSearchOption option) {
    switch (option) {
    case TSearchOption::Blanks:
        return "--blanks";
    case TSearchOption::MinLetters:
        return "--min";
    case TSearchOption::MaxLetters:
        return "--max";
    case TSearchOption::Exact:
        return "--exact";
    case TSearchOption::Pattern:
        return "--pattern";
    case TSearchOption::Sort:
        return "--sort";
    case TSearchOption::SortByScore:
        return "--sort=score";
    case TSearchOption::Score:
        return "--score";
    case TSearchOption::Phrases:
        return "--phrases";
    case TSearchOption::MaxWords:
        return "--max-words";
    case TSearchOption::Common:
        return "--common";
    case TSearchOption::Commonness:
        return "--commonness";
    }
    return "";
}

// Each kind uses only some of the fields of error: Low, High and Value for a range, Alphabet and
// Letters for tiles, Option for the flag. Kind None gives an empty text.
std::string FindErrorText(const TSearchOptionsError& error) {
    using Kind = TSearchOptionsErrorKind;
    const std::string flag = FindOptionFlag(error.Option);
    switch (error.Kind) {
    case Kind::None:
        return "";
    case Kind::OutOfRange:
        // --max-words has no limit worth naming.
        if (error.Option == TSearchOption::MaxWords) {
            return flag + " needs a number from " + std::to_string(error.Low) +
                   " on: " + std::to_string(error.Value);
        }
        // Matches the wording the --blanks row uses, so a bad number reads the same whichever
        // check catches it.
        return flag + " takes a number from " + std::to_string(error.Low) + " to " +
               std::to_string(error.High) + ", not '" + std::to_string(error.Value) + "'";
    case Kind::MinAboveMax:
        return "--min is more than --max";
    case Kind::NeedsAlphabet:
        return flag + " needs --alphabet";
    case Kind::NeedsPhrases:
        return flag + " needs --phrases";
    case Kind::NotWithPhrases:
        return flag + " cannot be used with --phrases";
    case Kind::WordNotInAlphabet:
        return "the word has letters that are no tiles of " + error.Alphabet;
    case Kind::PatternNotInAlphabet:
        return "pattern letters " + error.Letters + " are no tiles of " + error.Alphabet;
    case Kind::PatternRangeNotInAlphabet:
        return "pattern letter " + error.Letters + " is no tile of " + error.Alphabet;
    case Kind::PatternBackslashAtEnd:
        return "pattern ends in a backslash";
    case Kind::PatternUnclosedSet:
        return "pattern has a [ without its ]";
    }
    return "";
}

std::vector<std::string> FindOptionNames() {
    std::vector<std::string> names;
    for (const TOptionDecl& option : Options) {
        names.emplace_back(option.Name);
    }
    return names;
}

namespace {

// Where the help of each option starts, after "  --name VALUE".
constexpr std::size_t HelpColumn = 19;

// One option's lines of the usage: its form, then the help, its later
// lines continued under the first.
void AppendOption(std::string& text, const std::string& form, std::string_view help) {
    std::string line = "  " + form;
    // Pads the form to the help column: "  --min N" is 9 characters long and gets 10 spaces to
    // reach 19. A form that already reaches the column gets one space instead, which also keeps
    // the unsigned subtraction from wrapping.
    line.append(line.size() < HelpColumn ? HelpColumn - line.size() : 1, ' ');
    for (std::size_t start = 0;;) {
        const std::size_t end = help.find('\n', start);
        text += line;
        // On the last line end is npos, so the length is huge and substr cuts it off at the end of
        // help.
        text += help.substr(start, end - start);
        text += '\n';
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
        // Later lines carry blanks in place of the form, so their text lines up under the first.
        line.assign(HelpColumn, ' ');
    }
}

// An Attached option has no ValueName, so --sort comes out bare here; the callers build its
// "--sort=length" forms from the choices.
std::string OptionForm(const TOptionDecl& option) {
    std::string form = option.Name;
    if (*option.ValueName) {
        form += ' ';
        form += option.ValueName;
    }
    return form;
}

} // namespace

// One option can give several entries with the same Name: --sort yields "--sort", "--sort=length",
// "--sort=score" and "--sort=common".
std::vector<TFindOptionForm> FindOptionForms() {
    std::vector<TFindOptionForm> forms;
    for (const TOptionDecl& option : Options) {
        forms.push_back({option.Name, OptionForm(option)});
        for (std::size_t i = 0; i < option.ChoiceCount; ++i) {
            forms.push_back(
                {option.Name, std::string(option.Name) + "=" + option.Choices[i].Value});
        }
    }
    return forms;
}

std::string FindUsageText() {
    std::string text =
        "Usage: vortello-find [options] WORD [DICTIONARY]\n"
        "Print every line of DICTIONARY that can be spelled with the letters of WORD,\n"
        "each letter used at most as often as it occurs in WORD. Letters are the\n"
        "characters of UTF-8 text in a UTF-8 locale and bytes in any other; the test is\n"
        "exact and case-sensitive unless --ignore-case or --alphabet say otherwise.\n"
        "\n"
        "DICTIONARY defaults to Dict_eng.txt beside this program; - reads standard input.\n"
        "\n"
        "Options:\n";
    for (const TOptionDecl& option : Options) {
        // Skips --phrases and --max-words, whose Help is empty; they appear only in the phrase
        // part.
        if (*option.Help) {
            std::string help = option.Help;
            if (option.MaxValue != 0) {
                // Added at the end of the help, so in a help of several lines the range would
                // follow the last one.
                help += " (0 to " + std::to_string(option.MaxValue) + ")";
            }
            AppendOption(text, OptionForm(option), help);
        }
        for (std::size_t i = 0; i < option.ChoiceCount; ++i) {
            AppendOption(text, std::string(option.Name) + "=" + option.Choices[i].Value,
                         option.Choices[i].Help);
        }
    }
    text += "\nPhrase anagrams:\n";
    // The options of phrase mode alone, then those it shares.
    for (const bool shared : {false, true}) {
        for (const TOptionDecl& option : Options) {
            // An option with both helps counts as shared. The first pass therefore lists --phrases
            // and --max-words, the second --count, --min, --max and the others that have a phrase
            // help, each pass in table order.
            if (*option.PhraseHelp && (*option.Help != 0) == shared) {
                AppendOption(text, OptionForm(option), option.PhraseHelp);
            }
        }
    }
    // This list of refused options is fixed text, not drawn from the table or from
    // FindOptionsError, so it has to be kept in step by hand.
    text += "Each distinct entry is a word once; entries with a space are never used. The\n"
            "words are listed in the order of their first line in DICTIONARY; a phrase's\n"
            "words follow that order (a word may repeat) and phrases come in that order\n"
            "word by word. --blanks, --pattern, --exact, --sort and --score cannot be used\n"
            "with --phrases.\n"
            "\n"
            "Exit status: 0 when at least one word was found, 1 when none, 2 on error.\n";
    return text;
}
