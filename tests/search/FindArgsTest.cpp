// vortello-find's command line read without running the program: argument
// lists against the search they describe or the usage error they give, and
// the one table of options against the usage text and the manual page.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/FindArgs.h"
#include "support/Sandbox.h"

namespace {

// Checks ParseFindArgs as a plain function from an argument list to an action, a search, output
// settings, a dictionary and an error. Accepted lists are compared with default options changed by
// a Set function, refused ones by their exact message. The last test holds the usage text, the
// manual and the help page against the option table, using ManualText and OptionsNamedIn to get
// comparable names. SameSearch and SameOutput compare field by field, so a new field needs a term
// there or a wrong value passes unnoticed; for alphabets SameSearch compares only whether one is
// set.
bool SameSearch(const TSearchOptions& a, const TSearchOptions& b) {
    return a.Word == b.Word && a.Letters == b.Letters && a.IgnoreCase == b.IgnoreCase &&
           a.Blanks == b.Blanks && a.MinLetters == b.MinLetters && a.MaxLetters == b.MaxLetters &&
           a.Exact == b.Exact && a.Pattern == b.Pattern && a.Phrases == b.Phrases &&
           a.MaxWords == b.MaxWords && a.Unique == b.Unique && !a.Alphabet == !b.Alphabet;
}

bool SameOutput(const TFindOutput& a, const TFindOutput& b) {
    return a.Sort == b.Sort && a.CountOnly == b.CountOnly && a.Score == b.Score &&
           a.CommonAtMost == b.CommonAtMost && a.Commonness == b.Commonness;
}

TEST(FindArgsTest, ArgumentsMakeTheSearch) {
    // Set makes only the changes the arguments should cause. Since the whole search and output are
    // compared, an option that also touches another compared field fails its case.
    const struct {
        std::vector<std::string> Args;
        std::function<void(TSearchOptions&, TFindOutput&)> Set;
        std::string Dictionary;
    } cases[] = {
        {{"listen"}, [](TSearchOptions&, TFindOutput&) {}, ""},
        {{"listen", "words.txt"}, [](TSearchOptions&, TFindOutput&) {}, "words.txt"},
        {{"--sort", "listen"},
         [](TSearchOptions&, TFindOutput& out) { out.Sort = TSortOrder::Words; },
         ""},
        {{"--sort=length", "listen"},
         [](TSearchOptions&, TFindOutput& out) { out.Sort = TSortOrder::Length; },
         ""},
        {{"--unique", "--sort", "listen"},
         [](TSearchOptions& o, TFindOutput& out) {
             o.Unique = true;
             out.Sort = TSortOrder::Words;
         },
         ""},
        // The order by length stays whichever comes first.
        {{"--sort=length", "--sort", "listen"},
         [](TSearchOptions&, TFindOutput& out) { out.Sort = TSortOrder::Length; },
         ""},
        {{"--blanks", "2", "--min=3", "--max", "18446744073709551615", "listen", "-"},
         [](TSearchOptions& o, TFindOutput&) {
             o.Blanks = 2;
             o.MinLetters = 3;
             // The largest std::size_t, which is the 18446744073709551615 of the arguments where
             // the type has 64 bits.
             o.MaxLetters = ~std::size_t{0};
         },
         "-"},
        {{"--exact", "--pattern", "", "--chars", "--ignore-case", "--count", "listen"},
         [](TSearchOptions& o, TFindOutput& out) {
             o.Exact = true;
             // The empty argument after --pattern is its value, not a missing one, and the reading
             // goes on with --chars.
             o.Pattern = "";
             o.Letters = TLetterMode::Chars;
             o.IgnoreCase = true;
             out.CountOnly = true;
         },
         ""},
        // A value may look like an option; "--" ends the options.
        {{"--pattern", "--exact", "--", "--sort", "-"},
         [](TSearchOptions& o, TFindOutput&) {
             // Exact and Sort keep their defaults here: --exact was used up as the pattern, and
             // --sort stands after "--", so it is the word and "-" the dictionary.
             o.Pattern = "--exact";
             o.Word = "--sort";
         },
         "-"},
        {{"--chars", "--bytes", "listen"},
         [](TSearchOptions& o, TFindOutput&) { o.Letters = TLetterMode::Bytes; },
         ""},
        {{"listen", "--phrases", "--max-words=3"},
         [](TSearchOptions& o, TFindOutput&) {
             // Options are also read after the word.
             o.Phrases = true;
             o.MaxWords = 3;
         },
         ""},
    };
    for (const auto& c : cases) {
        TSearchOptions expected;
        expected.Word = "listen";
        TFindOutput expectedOutput;
        // Runs after the word is set, so that a case can put another in its place, as the one with
        // "--" does.
        c.Set(expected, expectedOutput);
        const TFindArgs args = ParseFindArgs(c.Args);
        const std::string what = testing::PrintToString(c.Args);
        // The parser's error is printed too, since a refused list would otherwise show only a
        // wrong action.
        EXPECT_EQ(args.Action, TFindAction::Search) << what << ": " << args.Error;
        EXPECT_TRUE(SameSearch(args.Search, expected)) << what;
        EXPECT_TRUE(SameOutput(args.Output, expectedOutput)) << what;
        EXPECT_EQ(args.Dictionary, c.Dictionary) << what;
    }
}

// Letters are the locale's unless --bytes or --chars says otherwise, and
// --alphabet names an alphabet of the folder given or a file.
TEST(FindArgsTest, LettersOfTheLocaleAndAlphabetsOfTheFolder) {
    // Takes the place of a UTF-8 locale: the default for letters comes in through the context, so
    // the test does not depend on the locale it runs in.
    TFindContext utf8;
    utf8.DefaultLetters = TLetterMode::Chars;
    // The slash at the end is needed, as a file name is appended directly to this folder further
    // down.
    utf8.AlphabetDir = std::string(VORTELLO_LANG_DIR) + "/";
    // With no context given, letters are bytes.
    EXPECT_EQ(ParseFindArgs({"listen"}).Search.Letters, TLetterMode::Bytes);
    EXPECT_EQ(ParseFindArgs({"listen"}, utf8).Search.Letters, TLetterMode::Chars);
    EXPECT_EQ(ParseFindArgs({"--bytes", "listen"}, utf8).Search.Letters, TLetterMode::Bytes);
    // The name is found whatever its case, Ñ included: ESPAÑOL gives the alphabet whose own name
    // is Español.
    const TFindArgs spanish =
        ParseFindArgs({"--alphabet", "ESPAÑOL", "--sort=score", "--score", "perro"}, utf8);
    ASSERT_EQ(spanish.Action, TFindAction::Search) << spanish.Error;
    // Stops the test here, as the next line goes through the pointer.
    ASSERT_TRUE(spanish.Search.Alphabet);
    EXPECT_EQ(spanish.Search.Alphabet->Name(), "Español");
    EXPECT_EQ(spanish.Output.Sort, TSortOrder::Score);
    EXPECT_TRUE(spanish.Output.Score);
    // No context is passed: a path to an alphabet file works without a folder of installed ones.
    const TFindArgs file =
        ParseFindArgs({"--alphabet", utf8.AlphabetDir + "Alphabet_Russian.ini", "кот"});
    ASSERT_TRUE(file.Search.Alphabet) << file.Error;
    EXPECT_EQ(file.Search.Alphabet->Name(), "Русский");
    const TFindArgs phrases = ParseFindArgs({"--alphabet", "English", "--phrases", "x"}, utf8);
    ASSERT_EQ(phrases.Action, TFindAction::Search) << phrases.Error;
    EXPECT_TRUE(phrases.Search.Phrases && phrases.Search.Alphabet);
    EXPECT_EQ(ParseFindArgs({"--alphabet", "English", "--phrases", "--score", "x"}, utf8).Error,
              "--score cannot be used with --phrases");
    // The phrase is checked against the tiles while the arguments are read, so this is an error
    // before any dictionary is searched.
    EXPECT_EQ(ParseFindArgs({"--alphabet", "Español", "--phrases", "pe kilo"}, utf8).Error,
              "the word has letters that are no tiles of Español");
}

TEST(FindArgsTest, UsageErrors) {
    // The usage text is asked for when the words are too few or too many or an option is unknown;
    // a bad value or combination gives only its message. The numbers sit at the edges:
    // 18446744073709551616 is one past 64 bits, 4294967296 would wrap to 0 in 32 bits, and 0256 is
    // refused as decimal 256, while read as octal it would be 174 and pass.
    const struct {
        std::vector<std::string> Args;
        std::string Error;
        bool ShowUsage;
    } cases[] = {
        {{}, "", true},
        {{"a", "b", "c"}, "", true},
        {{"--frobnicate", "listen"}, "unknown option: --frobnicate", true},
        {{"-c", "listen"}, "unknown option: -c", true},
        {{"--count=yes", "listen"}, "--count takes no value", false},
        {{"--sort=size", "listen"},
         "--sort takes no value, 'length', 'score' or 'common', not 'size'",
         false},
        {{"--score", "listen"}, "--score needs --alphabet", false},
        {{"--sort=score", "listen"}, "--sort=score needs --alphabet", false},
        {{"--alphabet=", "listen"}, "--alphabet needs the name or file of an alphabet", false},
        {{"--alphabet", "Klingon", "listen"}, "no alphabet named Klingon (none installed)", false},
        {{"listen", "--min"}, "--min needs a value", false},
        {{"--min", "+3", "listen"}, "--min takes a number of letters, not '+3'", false},
        {{"--max", " 3", "listen"}, "--max takes a number of letters, not ' 3'", false},
        {{"--max", "18446744073709551616", "listen"},
         "--max takes a number of letters, not '18446744073709551616'",
         false},
        {{"--blanks=0256", "listen"}, "--blanks takes a number from 0 to 255, not '0256'", false},
        {{"--blanks", "4294967296", "listen"},
         "--blanks takes a number from 0 to 255, not '4294967296'",
         false},
        {{"--phrases", "--max-words", "3x", "listen"},
         "--max-words needs a number from 1 on: 3x",
         false},
        {{"--phrases", "--max-words", "100000001", "listen"},
         "--max-words needs a number from 1 on: 100000001",
         false},
        // The options' own check, before a missing word.
        {{"--min", "5", "--max", "4"}, "--min is more than --max", false},
        {{"--exact", "--phrases", "listen"}, "--exact cannot be used with --phrases", false},
        // A word-only option is refused in phrase mode at any value, and a
        // phrase-only one outside it.
        {{"--phrases", "--blanks", "0", "listen"}, "--blanks cannot be used with --phrases", false},
        {{"--blanks=0", "--phrases", "listen"}, "--blanks cannot be used with --phrases", false},
        {{"--phrases", "--pattern=", "listen"}, "--pattern cannot be used with --phrases", false},
        {{"--max-words", "1", "listen"}, "--max-words needs --phrases", false},
        {{"--pattern", "[", "listen"}, "pattern has a [ without its ]", false},
    };
    for (const auto& c : cases) {
        // Read without a context, hence "none installed" in the message for Klingon.
        const TFindArgs args = ParseFindArgs(c.Args);
        const std::string what = testing::PrintToString(c.Args);
        EXPECT_EQ(args.Action, TFindAction::UsageError) << what;
        EXPECT_EQ(args.Error, c.Error) << what;
        EXPECT_EQ(args.ShowUsage, c.ShowUsage) << what;
    }
    // Help and version end the reading where they stand.
    EXPECT_EQ(ParseFindArgs({"--help"}).Action, TFindAction::Help);
    // The first of the two decides: --help hides the unknown option after it, but in the last
    // check the unknown option comes first and is the error.
    EXPECT_EQ(ParseFindArgs({"--help", "--frobnicate"}).Action, TFindAction::Help);
    EXPECT_EQ(ParseFindArgs({"--version"}).Action, TFindAction::Version);
    EXPECT_EQ(ParseFindArgs({"--frobnicate", "--help"}).Action, TFindAction::UsageError);
}

// The long options a text names: "--max-words" in "--max-words K".
std::set<std::string> OptionsNamedIn(const std::string& text) {
    // In a manual page a hyphen is written "\-".
    const std::string plain = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    // A set, so a text may name an option as often as it likes.
    std::set<std::string> names;
    // A name starts and ends with a letter, so a bare "--" is none, and "--sort=length" counts as
    // --sort because the match stops at "=".
    const std::regex option(R"(--[a-z][a-z-]*[a-z])");
    // The iterators refer to the string and the expression without copying them, so both have to
    // be named variables that outlive the loop.
    for (auto it = std::sregex_iterator(plain.begin(), plain.end(), option);
         it != std::sregex_iterator(); ++it) {
        names.insert(it->str());
    }
    return names;
}

// A manual page's text as it reads: each request line of a font macro
// (.BI \-\-blanks " N") as its words run together (--blanks N), font
// escapes dropped and "\-" as a hyphen.
std::string ManualText(const std::string& manual) {
    std::string text;
    std::size_t start = 0;
    while (start < manual.size()) {
        std::size_t end = manual.find('\n', start);
        // The last line may lack its line end. Setting start to end + 1 then goes past the size
        // and ends the loop.
        if (end == std::string::npos) {
            end = manual.size();
        }
        std::string line = manual.substr(start, end - start);
        start = end + 1;
        std::smatch macro;
        // The whole line has to match, so ordinary text and other requests such as .SH stay as
        // they are.
        if (std::regex_match(line, macro, std::regex(R"(\.(?:B|I|BI|BR|IR|RB|RI|IB) (.*))"))) {
            std::string joined;
            // A copy, because macro points into line, which is replaced below.
            const std::string args = macro[1];
            // The first group is a quoted argument without its quotes, the second a bare one. The
            // delimiter re is needed because the pattern itself contains a bracket followed by a
            // quote, which would end a plain raw string.
            const std::regex arg(R"re("([^"]*)"|(\S+))re");
            for (auto it = std::sregex_iterator(args.begin(), args.end(), arg);
                 it != std::sregex_iterator(); ++it) {
                // The arguments are joined with nothing between them, so a space appears only
                // where it was quoted: \-\-min and " N" give \-\-min N. Testing matched rather
                // than the length lets an empty quoted argument add nothing.
                joined += (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            }
            line = joined;
        }
        text += line + "\n";
    }
    // Font changes inside a line would otherwise split an option from its value, and the search
    // for the whole form would miss it.
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

TEST(FindArgsTest, UsageManualAndHelpNameEveryOptionOfTheTable) {
    const std::vector<std::string> table = FindOptionNames();
    const std::set<std::string> declared(table.begin(), table.end());
    // The set drops repeats, so a smaller size means that the table has a name twice.
    EXPECT_EQ(declared.size(), table.size()) << "an option declared twice";
    const std::string usage = FindUsageText();
    // Equal sets check both directions: an option left out of the text fails, and so does one the
    // table no longer has.
    EXPECT_EQ(OptionsNamedIn(usage), declared);
    const std::string manual = ReadFileBytes(VORTELLO_FIND_MANUAL);
    // An empty text would make the comparisons below fail with long lists of names that hide the
    // cause.
    ASSERT_FALSE(manual.empty());
    // The manual's synopsis and option list; its other sections may name
    // options of other programs.
    const std::string manualOptions = ManualText(manual.substr(0, manual.find(".SH EXIT STATUS")));
    EXPECT_EQ(OptionsNamedIn(manualOptions), declared);
    // The help's page names no other program's options.
    const std::string page = ReadFileBytes(VORTELLO_FIND_HELP_PAGE);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(OptionsNamedIn(page), declared);
    // Each option with the name of its value, and each value an option takes
    // only after "=", as the table has them.
    for (const TFindOptionForm& option : FindOptionForms()) {
        // The spaces around the form make it stand alone: --sort is not found in a line that has
        // only --sort=length.
        EXPECT_NE(usage.find("  " + option.Form + " "), std::string::npos) << option.Form;
        EXPECT_NE(manualOptions.find(option.Form), std::string::npos) << option.Form;
        EXPECT_NE(page.find("<code>" + option.Form + "</code>"), std::string::npos) << option.Form;
    }
    // The blanks' limit, as the search declares it.
    const std::string blanks = "0 to " + std::to_string(TSearchOptions::MaxBlanks);
    for (const std::string& text : {usage, manualOptions, page, ReadFileBytes(VORTELLO_README)}) {
        EXPECT_NE(text.find(blanks), std::string::npos);
    }
}

} // namespace
