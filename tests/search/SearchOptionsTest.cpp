// The one check of a search's options that every front end shares.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli/FindArgs.h"
#include "search/SearchOptions.h"

namespace {

// Tells the table test below whether a row touches only the search half of the arguments.
// SearchOptionsError is handed that half alone, so a row that sets an output option cannot be held
// to the same text there. An output option missing from this list would let its rows through to
// that comparison.
bool NoOutputOption(const TFindOutput& o) {
    return o.Sort == TSortOrder::None && !o.CountOnly && !o.Score && !o.CommonAtMost &&
           !o.Commonness;
}

// Each row changes default options through Set and gives the exact text expected back, where an
// empty Error means that the options are accepted. Texts are compared whole, so a change of
// wording has to be made here too.
TEST(SearchOptionsTest, ErrorTexts) {
    const struct {
        const char* What;
        std::function<void(TSearchOptions&, TFindOutput&)> Set;
        std::string Error;
    } cases[] = {
        {"plain", [](TSearchOptions&, TFindOutput&) {}, ""},
        {"every word mode",
         [](TSearchOptions& o, TFindOutput& out) {
             // The upper end of the range is itself allowed: 255 passes here and 256 is refused in
             // a row below.
             o.Blanks = 255;
             // Equal bounds are a valid range, here words of exactly 2 letters; only a minimum
             // above the maximum, such as 5 and 4 below, is an error.
             o.MinLetters = 2;
             o.MaxLetters = 2;
             o.Exact = true;
             o.Pattern = "[a-z]?";
             out.Sort = TSortOrder::Length;
             o.Letters = TLetterMode::Chars;
             o.IgnoreCase = true;
             out.CountOnly = true;
             o.Unique = true;
         },
         ""},
        {"phrases with their own options",
         [](TSearchOptions& o, TFindOutput&) {
             o.Phrases = true;
             // The largest phrase length is inclusive, so the constant itself must pass.
             o.MaxWords = TSearchOptions::MaxPhraseWords;
             o.MinLetters = 1;
             o.Letters = TLetterMode::Chars;
         },
         ""},
        {"blanks past 255", [](TSearchOptions& o, TFindOutput&) { o.Blanks = 256; },
         "--blanks takes a number from 0 to 255, not '256'"},
        {"min above max",
         [](TSearchOptions& o, TFindOutput&) {
             o.MinLetters = 5;
             o.MaxLetters = 4;
         },
         "--min is more than --max"},
        {"max words without phrases", [](TSearchOptions& o, TFindOutput&) { o.MaxWords = 2; },
         "--max-words needs --phrases"},
        {"no words a phrase",
         [](TSearchOptions& o, TFindOutput&) {
             o.Phrases = true;
             // A 0 that was given is refused, unlike a limit left unset, which the next test sees
             // reach the core options as 0.
             o.MaxWords = 0;
         },
         "--max-words needs a number from 1 on: 0"},
        {"phrases and blanks",
         [](TSearchOptions& o, TFindOutput&) {
             o.Phrases = true;
             o.Blanks = 1;
         },
         "--blanks cannot be used with --phrases"},
        // Given is given, whatever the value.
        {"phrases and 0 blanks",
         [](TSearchOptions& o, TFindOutput&) {
             o.Phrases = true;
             o.Blanks = 0;
         },
         "--blanks cannot be used with --phrases"},
        {"phrases and pattern",
         [](TSearchOptions& o, TFindOutput&) {
             o.Phrases = true;
             // An empty pattern still counts as given, so presence decides the conflict and not
             // the text.
             o.Pattern = "";
         },
         "--pattern cannot be used with --phrases"},
        {"phrases and exact",
         [](TSearchOptions& o, TFindOutput&) {
             o.Phrases = true;
             o.Exact = true;
         },
         "--exact cannot be used with --phrases"},
        {"phrases sorted by length",
         [](TSearchOptions& o, TFindOutput& out) {
             o.Phrases = true;
             out.Sort = TSortOrder::Length;
         },
         "--sort cannot be used with --phrases"},
        // Of two errors, the one named first: ranges, then the alphabet,
        // then what phrase mode cannot take (the search's options first).
        {"blanks past 255 and score without alphabet",
         [](TSearchOptions& o, TFindOutput& out) {
             o.Blanks = 256;
             out.Score = true;
         },
         "--blanks takes a number from 0 to 255, not '256'"},
        {"score without alphabet and max words without phrases",
         [](TSearchOptions& o, TFindOutput& out) {
             // 2 is a valid count, so the range check has nothing to say and the missing alphabet
             // is named before the missing --phrases.
             o.MaxWords = 2;
             out.Score = true;
         },
         "--score needs --alphabet"},
        {"phrases with exact and commonness",
         [](TSearchOptions& o, TFindOutput& out) {
             o.Phrases = true;
             o.Exact = true;
             out.Commonness = true;
         },
         "--exact cannot be used with --phrases"},
        {"open set", [](TSearchOptions& o, TFindOutput&) { o.Pattern = "a[bc"; },
         "pattern has a [ without its ]"},
        {"trailing backslash", [](TSearchOptions& o, TFindOutput&) { o.Pattern = "ab\\"; },
         "pattern ends in a backslash"},
        // Read as characters, the pattern's é is one letter inside the set.
        {"character set closed",
         [](TSearchOptions& o, TFindOutput&) {
             o.Letters = TLetterMode::Chars;
             // The bracket after \xa9 is no hex digit, so the escape ends there; a letter from a
             // to f in its place would be read into it.
             o.Pattern = "[\xc3\xa9]";
         },
         ""},
    };
    for (const auto& c : cases) {
        // Built anew for each row, so that no setting carries over into the next.
        TFindArgs args;
        args.Search.Word = "listen";
        c.Set(args.Search, args.Output);
        // As vortello-find words it; the search's own check finds the
        // search's errors alone.
        EXPECT_EQ(FindErrorText(FindOptionsError(args)), c.Error) << c.What;
        // With --score and --max-words both set, for example, the full check names the alphabet,
        // while the search half alone would complain of --max-words.
        if (NoOutputOption(args.Output)) {
            EXPECT_EQ(FindErrorText(SearchOptionsError(args.Search)), c.Error) << c.What;
        }
    }
}

// Checks how options left unset and options given turn into the plain values the core works with.
TEST(SearchOptionsTest, CoreOptionsFollowTheSearch) {
    TSearchOptions options;
    EXPECT_FALSE(HasWordMode(options));
    const TWordModes none = WordModesOf(options);
    EXPECT_EQ(none.MinLetters, 0u);
    // No maximum becomes the largest size_t, so a length can be compared with it without a special
    // case.
    EXPECT_EQ(none.MaxLetters, ~std::size_t{0});
    EXPECT_FALSE(none.HasPattern);
    // No blank is no word mode: the plain scan decides alone.
    options.Blanks = 0;
    EXPECT_FALSE(HasWordMode(options));
    EXPECT_EQ(WordModesOf(options).Blanks, 0u);
    // An empty pattern is still a pattern: it matches only the empty line.
    options.Pattern = "";
    // Blanks is still 0 from above, so it is the pattern alone that switches the word mode on.
    EXPECT_TRUE(HasWordMode(options));
    EXPECT_TRUE(WordModesOf(options).HasPattern);

    TSearchOptions phrases;
    phrases.Phrases = true;
    phrases.MaxLetters = 6;
    phrases.Letters = TLetterMode::Chars;
    phrases.IgnoreCase = true;
    // Unset arrives as 0, a value the options check refuses when given, so the two cannot be
    // confused.
    EXPECT_EQ(PhraseOptionsOf(phrases).MaxWords, 0u);
    phrases.MaxWords = 3;
    const TPhraseOptions p = PhraseOptionsOf(phrases);
    EXPECT_EQ(p.MaxWords, 3u);
    EXPECT_EQ(p.MinLetters, 0u);
    EXPECT_EQ(p.MaxLetters, 6u);
    EXPECT_TRUE(p.Chars);
    EXPECT_TRUE(p.IgnoreCase);
}

} // namespace
