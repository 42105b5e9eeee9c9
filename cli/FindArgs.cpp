#include "cli/FindArgs.h"

#include "Unit_Data/Unit_Alphabets.h"

#include <charconv>
#include <string_view>

namespace {

// How an option takes its value: none, "--name VALUE" or "--name=VALUE",
// or only as "--name=VALUE" (so that "--sort listen" keeps its word).
enum class TValueKind { None, Required, Attached };

// Sets what the option (with its value) asks for; returns the error text,
// or empty.
using TTake = std::string (*)(std::string_view value, TFindArgs& args);

struct TOptionDecl {
    const char* Name;
    TValueKind Value;
    TTake Take;
};

// A whole decimal number that fits in value: no sign, no space, no
// leftover.
template <typename T> bool ParseNumber(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string TakeLetters(std::string_view name, std::string_view value,
                        std::optional<std::size_t>& letters) {
    std::size_t n = 0;
    if (!ParseNumber(value, n)) {
        return std::string(name) + " takes a number of letters, not " + Quoted(value);
    }
    letters = n;
    return "";
}

// One declaration per option, in the order of the usage text.
constexpr TOptionDecl Options[] = {
    {"--sort", TValueKind::Attached,
     [](std::string_view value, TFindArgs& args) -> std::string {
         if (value.data() == nullptr) {
             // --sort=length given as well keeps its order.
             if (args.Search.Sort == TSortOrder::None) {
                 args.Search.Sort = TSortOrder::Words;
             }
             return "";
         }
         if (value == "length") {
             args.Search.Sort = TSortOrder::Length;
         } else if (value == "score") {
             args.Search.Sort = TSortOrder::Score;
         } else {
             return "--sort takes no value, 'length' or 'score', not " + Quoted(value);
         }
         return "";
     }},
    {"--count", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.CountOnly = true;
         return "";
     }},
    {"--unique", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Unique = true;
         return "";
     }},
    {"--score", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Score = true;
         return "";
     }},
    {"--blanks", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         // The range is the options' check too; here the text shows the
         // value as typed.
         unsigned blanks = 0;
         if (!ParseNumber(value, blanks) || blanks > TSearchOptions::MaxBlanks) {
             return "--blanks takes a number from 0 to 255, not " + Quoted(value);
         }
         args.Search.Blanks = blanks;
         return "";
     }},
    {"--min", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) {
         return TakeLetters("--min", value, args.Search.MinLetters);
     }},
    {"--max", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) {
         return TakeLetters("--max", value, args.Search.MaxLetters);
     }},
    {"--exact", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Exact = true;
         return "";
     }},
    {"--pattern", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         args.Search.Pattern = std::string(value);
         return "";
     }},
    {"--bytes", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Letters = TLetterMode::Bytes;
         return "";
     }},
    {"--chars", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Letters = TLetterMode::Chars;
         return "";
     }},
    {"--ignore-case", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.IgnoreCase = true;
         return "";
     }},
    {"--alphabet", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         if (value.empty()) {
             return "--alphabet needs the name or file of an alphabet";
         }
         args.AlphabetName = std::string(value);
         return "";
     }},
    {"--meaning", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Meaning = true;
         return "";
     }},
    {"--help", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Action = TFindAction::Help;
         return "";
     }},
    {"--version", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Action = TFindAction::Version;
         return "";
     }},
    {"--phrases", TValueKind::None,
     [](std::string_view, TFindArgs& args) -> std::string {
         args.Search.Phrases = true;
         return "";
     }},
    {"--max-words", TValueKind::Required,
     [](std::string_view value, TFindArgs& args) -> std::string {
         std::size_t n = 0;
         if (!ParseNumber(value, n)) {
             return "--max-words needs a number from 1 on: " + std::string(value);
         }
         args.Search.MaxWords = n;
         return "";
     }},
};

const TOptionDecl* FindOption(std::string_view name) {
    for (const TOptionDecl& option : Options) {
        if (name == option.Name) {
            return &option;
        }
    }
    return nullptr;
}

TFindArgs UsageError(std::string text, bool showUsage = false) {
    TFindArgs args;
    args.Action = TFindAction::UsageError;
    args.Error = std::move(text);
    args.ShowUsage = showUsage;
    return args;
}

} // namespace

TFindArgs ParseFindArgs(const std::vector<std::string>& args, const TFindContext& context) {
    TFindArgs parsed;
    parsed.Search.Letters = context.DefaultLetters;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const TOptionDecl* option = arg.compare(0, 2, "--") == 0 ? FindOption(name) : nullptr;
        if (!option) {
            return UsageError("unknown option: " + arg, true);
        }
        // A null view: no value given.
        std::string_view value;
        if (equals != std::string::npos) {
            if (option->Value == TValueKind::None) {
                return UsageError(std::string(name) + " takes no value");
            }
            value = std::string_view(arg).substr(equals + 1);
        } else if (option->Value == TValueKind::Required) {
            if (i + 1 == args.size()) {
                return UsageError(std::string(name) + " needs a value");
            }
            value = args[++i];
        }
        if (std::string error = option->Take(value, parsed); !error.empty()) {
            return UsageError(std::move(error));
        }
        if (parsed.Action != TFindAction::Search) {
            return parsed;
        }
    }
    if (!operands.empty()) {
        parsed.Search.Word = operands[0];
    }
    if (!parsed.AlphabetName.empty()) {
        try {
            parsed.Search.Alphabet =
                std::make_shared<TAlphabet>(FindAlphabet(context.AlphabetDir, parsed.AlphabetName));
        } catch (const EAlphabetError& e) {
            return UsageError(e.what());
        }
    }
    // What is wrong with the options is said even before a missing word.
    if (std::string error = SearchOptionsError(parsed.Search); !error.empty()) {
        return UsageError(std::move(error));
    }
    if (operands.empty() || operands.size() > 2) {
        return UsageError("", true);
    }
    if (operands.size() == 2) {
        parsed.Dictionary = operands[1];
    }
    return parsed;
}

std::vector<std::string> FindOptionNames() {
    std::vector<std::string> names;
    for (const TOptionDecl& option : Options) {
        names.emplace_back(option.Name);
    }
    return names;
}

std::string FindUsageText() {
    return "Usage: vortello-find [options] WORD [DICTIONARY]\n"
           "Print every line of DICTIONARY that can be spelled with the letters of WORD,\n"
           "each letter used at most as often as it occurs in WORD. Letters are the\n"
           "characters of UTF-8 text in a UTF-8 locale and bytes in any other; the test is\n"
           "exact and case-sensitive unless --ignore-case or --alphabet say otherwise.\n"
           "\n"
           "DICTIONARY defaults to Dict_eng.txt beside this program; - reads standard "
           "input.\n"
           "\n"
           "Options:\n"
           "  --sort           print the hits in the order of the window's list\n"
           "  --sort=length    print the longest hits first, ties in the window's order\n"
           "  --sort=score     print the highest scores first, ties in the window's order\n"
           "  --count          print only the number of hits\n"
           "  --unique         print each word once: a line the dictionary repeats comes\n"
           "                   where it first occurs (with --sort, once in its place)\n"
           "  --score          print each hit with its score (a tab between them)\n"
           "  --blanks N       up to N letters of a hit may be blank tiles (0 to 255)\n"
           "  --min N          only hits of at least N letters\n"
           "  --max N          only hits of at most N letters\n"
           "  --exact          only hits that use every letter of WORD (and every blank)\n"
           "  --pattern GLOB   only hits the pattern matches as a whole: ? one letter,\n"
           "                   * any letters, [abc], [a-z], [!abc], \\ takes the next\n"
           "                   character literally (e.g. --pattern '?a??e')\n"
           "  --bytes          letters are bytes, whatever the locale\n"
           "  --chars          letters are the characters of UTF-8 text, whatever the\n"
           "                   locale; a byte outside a valid sequence is a letter of its own\n"
           "  --ignore-case    upper and lower case are the same letter (ASCII letters;\n"
           "                   with characters, Unicode simple case folding)\n"
           "  --alphabet NAME  letters are the tiles of a game alphabet, by its name\n"
           "                   (English, Deutsch, Fran\xC3\xA7"
           "ais, Espa\xC3\xB1"
           "ol, \xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9)\n"
           "                   or file: case and accents fold as that game has them, blanks,\n"
           "                   lengths and patterns count tiles; scores for --score\n"
           "  --meaning        print the meanings of WORD instead, one a line, from\n"
           "                   WordNet and dictd dictionaries in DICTIONARY's language:\n"
           "                   HEADWORD (PART OF SPEECH, SOURCE): GLOSS\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "Phrase anagrams:\n"
           "  --phrases        print every combination of dictionary words that together\n"
           "                   use exactly the letters of WORD (spaces in WORD only\n"
           "                   separate words), one phrase a line, as they are found\n"
           "  --max-words K    at most K words a phrase (default: no limit)\n"
           "  --min N, --max N each word of at least / at most N letters\n"
           "  --chars          letters are UTF-8 characters instead of bytes\n"
           "  --ignore-case    upper and lower case are the same letter (ASCII letters;\n"
           "                   with --chars, Unicode simple case folding)\n"
           "  --alphabet NAME  letters are the alphabet's tiles, each word cut on its own\n"
           "  --count          print only the number of phrases\n"
           "Each distinct entry is a word once; entries with a space are never used. The\n"
           "words are listed in the order of their first line in DICTIONARY; a phrase's\n"
           "words follow that order (a word may repeat) and phrases come in that order\n"
           "word by word. --blanks, --pattern, --exact, --sort and --score cannot be used\n"
           "with --phrases.\n"
           "\n"
           "Exit status: 0 when at least one word was found, 1 when none, 2 on error.\n";
}
