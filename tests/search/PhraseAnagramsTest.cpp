// The phrase anagram search against the brute-force model, on small
// dictionaries read through the dictionary reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"
#include "search/words/WordModes.h"
#include "support/PlainModel.h"
#include "support/QueryCollect.h"
#include "support/Sandbox.h"

namespace {

std::vector<std::string> Search(TSandbox& folder, const std::string& dict,
                                const std::string& source, const TPhraseOptions& options) {
    const std::string path = folder.Write("dict.txt", dict);
    TDictFile file(path);
    TPhraseSearch search(source, options);
    search.ReadDictionary(file);
    std::uint64_t found = 0;
    const std::vector<std::string> phrases = CollectPhrases(search, found);
    EXPECT_EQ(found, phrases.size());
    return phrases;
}

using TList = std::vector<std::string>;

TEST(PhraseAnagramsTest, NamedCases) {
    TSandbox folder;
    const struct {
        const char* What;
        std::string Dict;
        std::string Source;
        std::size_t MaxWords;
        std::size_t MinLetters;
        bool IgnoreCase;
        TList Expected;
    } cases[] = {
        {"a repeated word", "a\nab\nb\n", "aab", 0, 0, false, {"a a b", "a ab"}},
        {"a word used twice alone", "aa\na\n", "a a", 0, 0, false, {"aa", "a a"}},
        {"K = 1: whole-word anagrams", "ab\nba\na\nb\n", "ab", 1, 0, false, {"ab", "ba"}},
        {"K = 2 leaves out three words", "a\nb\nc\nab\n", "abc", 2, 0, false, {"c ab"}},
        {"only spaces: no letters, no phrase", "a\n\n \n", "   ", 0, 0, false, {}},
        {"empty source", "a\n", "", 0, 0, false, {}},
        {"duplicate lines count once", "ab\nab\r\nab\n", "ab", 0, 0, false, {"ab"}},
        {"entries with a space are never used",
         "a b\nab\na\nb\n",
         "a b",
         0,
         0,
         false,
         {"ab", "a b"}},
        {"empty lines are no words", "\n\na\n\n", "aa", 0, 0, false, {"a a"}},
        {"--min: each word long enough",
         "a\nab\nb\nba\n",
         "abab",
         0,
         2,
         false,
         {"ab ab", "ab ba", "ba ba"}},
        {"case is exact by default", "A\nb\n", "ab", 0, 0, false, {}},
        {"ignore case: ASCII letters", "A\nb\nB\n", "ab", 0, 0, true, {"A b", "A B"}},
        {"Ctrl-Z ends the dictionary", "a\n\x1a\nb\n", "ab", 0, 0, false, {}},
    };
    for (const auto& c : cases) {
        TPhraseOptions options;
        options.MaxWords = c.MaxWords;
        options.MinLetters = c.MinLetters;
        options.IgnoreCase = c.IgnoreCase;
        EXPECT_EQ(Search(folder, c.Dict, c.Source, options), c.Expected) << c.What;
        Plain::TPhraseModes modes;
        modes.MaxWords = c.MaxWords;
        modes.MinLetters = c.MinLetters;
        modes.IgnoreCase = c.IgnoreCase;
        EXPECT_EQ(Plain::Phrases(c.Dict, c.Source, modes), c.Expected) << c.What << " (model)";
    }
}

TEST(PhraseAnagramsTest, CharactersAreLettersWithChars) {
    TSandbox folder;
    // é is C3 A9; alone, each of its bytes is a letter of its own.
    const std::string dict = "\xC3\xA9t\xC3\xA9\n\xC3\n\xA9\nt\n\xC3\xA9\n";
    TPhraseOptions bytes;
    EXPECT_EQ(Search(folder, dict, "\xC3\xA9", bytes), (TList{"\xC3 \xA9", "\xC3\xA9"}));
    TPhraseOptions chars;
    chars.Chars = true;
    EXPECT_EQ(Search(folder, dict, "\xC3\xA9", chars), (TList{"\xC3\xA9"}));
    EXPECT_EQ(Search(folder, dict, "t\xC3\xA9\xC3\xA9", chars),
              (TList{"\xC3\xA9t\xC3\xA9", "t \xC3\xA9 \xC3\xA9"}));
    // A byte outside any valid sequence is a letter: it matches only itself.
    EXPECT_EQ(Search(folder, dict, "\xA9\xC3", chars), (TList{"\xC3 \xA9"}));
    // --min counts characters.
    chars.MinLetters = 2;
    EXPECT_EQ(Search(folder, dict, "t\xC3\xA9\xC3\xA9", chars), (TList{"\xC3\xA9t\xC3\xA9"}));
}

// With chars and ignore case, letters fold as in the word modes: Unicode
// simple case folding, invalid bytes as letters of their own. Each case is
// checked against the model, and its one-word phrases against the word
// modes' full anagrams of the source, which must agree.
TEST(PhraseAnagramsTest, CharsFoldLikeTheWordModes) {
    TSandbox folder;
    const std::string sharpS = "\xC3\x9F";            // ß
    const std::string capitalSharpS = "\xE1\xBA\x9E"; // ẞ, folds to ß
    const std::string sigma = "\xCF\x83";             // σ
    const std::string finalSigma = "\xCF\x82";        // ς, folds to σ
    const std::string capitalSigma = "\xCE\xA3";      // Σ, folds to σ
    const std::string kelvin = "\xE2\x84\xAA";        // the Kelvin sign, folds to k
    const std::string aTilde = "\xC3\x83";            // Ã, U+00C3, folds to ã
    const std::string aTildeSmall = "\xC3\xA3";       // ã
    const std::string streets = "STRASSE\nstrasse\nStra" + sharpS + "e\nSTRA" + capitalSharpS +
                                "E\nstra" + capitalSharpS + "e\n";
    const std::string sigmas = capitalSigma + "\n" + finalSigma + "\n" + sigma + sigma + "\n";
    const std::string ks = "k\n" + kelvin + "\nok\nO\n";
    // A lone C3 byte is the letter C3, not U+00C3; A3 alone is a letter too.
    const std::string lone = "\xC3\n" + aTilde + "\n" + aTildeSmall + "\n\xA3\n";
    const struct {
        const char* What;
        std::string Dict;
        std::string Source;
        bool Chars;
        bool IgnoreCase;
        TList Expected;
    } cases[] = {
        {"ß is no ss under simple folding",
         streets,
         "Stra" + sharpS + "e",
         true,
         true,
         {"Stra" + sharpS + "e", "STRA" + capitalSharpS + "E", "stra" + capitalSharpS + "e"}},
        {"ss is no ß", streets, "strasse", true, true, {"STRASSE", "strasse"}},
        {"ẞ is ß",
         "ss\n" + sharpS + "\n" + capitalSharpS + "\n",
         capitalSharpS,
         true,
         true,
         {sharpS, capitalSharpS}},
        {"ẞ and ß differ by case",
         sharpS + "\n" + capitalSharpS + "\n",
         capitalSharpS,
         true,
         false,
         {capitalSharpS}},
        // Σ's bytes are none of σ's: the scan must let it through.
        {"σ, ς and Σ are one letter",
         sigmas,
         sigma + finalSigma,
         true,
         true,
         {capitalSigma + " " + capitalSigma, capitalSigma + " " + finalSigma,
          finalSigma + " " + finalSigma, sigma + sigma}},
        {"σ, ς and Σ differ by case", sigmas, sigma + " " + sigma, true, false, {sigma + sigma}},
        {"the Kelvin sign is k", ks, kelvin + "o", true, true, {"k O", kelvin + " O", "ok"}},
        {"k is the Kelvin sign", ks, "Ko", true, true, {"k O", kelvin + " O", "ok"}},
        {"bytes: the Kelvin sign is three bytes", ks, kelvin + "o", false, true, {kelvin + " O"}},
        {"an invalid byte folds to nothing else", lone, "\xC3", true, true, {"\xC3"}},
        {"no invalid byte is a character", lone, aTildeSmall, true, true, {aTilde, aTildeSmall}},
        // A space ends a character: the source is two invalid bytes.
        {"a space splits a sequence", lone, "\xC3 \xA3", true, true, {"\xC3 \xA3"}},
    };
    for (const auto& c : cases) {
        Plain::TPhraseModes modes;
        modes.Chars = c.Chars;
        modes.IgnoreCase = c.IgnoreCase;
        EXPECT_EQ(Search(folder, c.Dict, c.Source, ToPhraseOptions(modes)), c.Expected) << c.What;
        EXPECT_EQ(Plain::Phrases(c.Dict, c.Source, modes), c.Expected) << c.What << " (model)";
        // One word: the full anagrams of the source as one word.
        if (c.Source.find(' ') != std::string::npos) {
            continue;
        }
        modes.MaxWords = 1;
        TWordModes word;
        word.Exact = true;
        word.Chars = c.Chars;
        word.IgnoreCase = c.IgnoreCase;
        const TWordQuery query(c.Source, word);
        TList anagrams;
        for (const std::string& line : Plain::Lines(c.Dict)) {
            if (query.Matches(line) &&
                std::find(anagrams.begin(), anagrams.end(), line) == anagrams.end()) {
                anagrams.push_back(line);
            }
        }
        EXPECT_EQ(Search(folder, c.Dict, c.Source, ToPhraseOptions(modes)), anagrams)
            << c.What << " (one word)";
    }
}

// Random small dictionaries over a few letters, where repeats, shared
// letters and many phrases are common: the search must give the model's
// phrases in the model's order.
TEST(PhraseAnagramsTest, MatchesTheModelOnRandomDictionaries) {
    TSandbox folder;
    std::mt19937 random(12);
    const std::string alphabet = "aabcA";
    for (int round = 0; round < 300; ++round) {
        std::string dict;
        const int lines = 1 + static_cast<int>(random() % 9);
        for (int l = 0; l < lines; ++l) {
            const int length = static_cast<int>(random() % 4);
            for (int i = 0; i < length; ++i) {
                dict.push_back(random() % 12 == 0 ? ' ' : alphabet[random() % alphabet.size()]);
            }
            dict += random() % 5 == 0 ? "\r\n" : "\n";
        }
        std::string source;
        const int length = static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i) {
            source.push_back(random() % 6 == 0 ? ' ' : alphabet[random() % alphabet.size()]);
        }
        Plain::TPhraseModes modes;
        modes.MaxWords = random() % 5;
        modes.MinLetters = random() % 3;
        modes.IgnoreCase = random() % 2 == 0;
        EXPECT_EQ(Search(folder, dict, source, ToPhraseOptions(modes)),
                  Plain::Phrases(dict, source, modes))
            << testing::PrintToString(dict) << " / " << testing::PrintToString(source)
            << " K=" << modes.MaxWords << " min=" << modes.MinLetters
            << " ignoreCase=" << modes.IgnoreCase;
    }
}

// More distinct letters than one 64-bit word of packed counts holds.
TEST(PhraseAnagramsTest, ManyDistinctLetters) {
    TSandbox folder;
    std::string source;
    std::string dict;
    for (int c = 0x21; c < 0x7f; ++c) {
        source.push_back(static_cast<char>(c));
        dict += std::string(1, static_cast<char>(c)) + "\n";
    }
    dict += source.substr(0, 40) + "\n";
    TPhraseOptions options;
    const std::vector<std::string> phrases = Search(folder, dict, source, options);
    ASSERT_EQ(phrases.size(), 2u);
    EXPECT_EQ(phrases[0].size(), source.size() * 2 - 1);
}

// Source letters for the width cases: bytes from '!' on (no space, line
// break or Ctrl-Z among them), or characters from U+4E00 on, three bytes
// of UTF-8 each, which fold to nothing else.
std::string NthLetter(std::size_t i, bool chars) {
    if (!chars) {
        return std::string(1, static_cast<char>(0x21 + i));
    }
    const std::size_t c = 0x4E00 + i;
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

// Each width the packed counts come in, against the model: many distinct
// letters, each `Count` times, and entries that take whole blocks of them,
// so that a phrase ties letters of the first packed word to letters of the
// last. The last letter, z, alone in the last word's top field, comes
// alone too, once (so "z" repeats when Count > 1), and one entry takes
// z with the first letter, which only a phrase without the first block can
// use: both make the fit test look at every word.
TEST(PhraseAnagramsTest, EveryWidthOfPackedCounts) {
    TSandbox folder;
    const struct {
        const char* What;
        std::size_t Letters;
        std::uint32_t Count;
        bool Chars;
        std::size_t PackedWords;
    } cases[] = {
        {"one word", 5, 2, false, 1},
        {"two words", 40, 1, false, 2},
        {"four words", 94, 1, false, 3},
        {"eight words", 223, 1, false, 7},
        {"sixteen words", 223, 3, false, 11},
        {"sixty-four words", 1200, 1, true, 38},
        {"sixty-four words, all used", 2048, 1, true, 64},
    };
    for (const auto& c : cases) {
        std::vector<std::string> letters;
        std::string source;
        for (std::size_t i = 0; i < c.Letters; ++i) {
            letters.push_back(NthLetter(i, c.Chars));
            for (std::uint32_t k = 0; k < c.Count; ++k) {
                source += letters.back();
            }
        }
        const auto block = [&](std::size_t from, std::size_t to) {
            std::string text;
            for (std::size_t i = from; i < to; ++i) {
                for (std::uint32_t k = 0; k < c.Count; ++k) {
                    text += letters[i];
                }
            }
            return text;
        };
        const std::size_t third = c.Letters / 3;
        const std::size_t last = c.Letters - 1;
        const std::string p = block(0, third);
        const std::string q = block(third, 2 * third);
        const std::string r = block(2 * third, last);
        const std::string z = block(last, c.Letters);
        const std::string dict = z + "\n" + p + q + "\n" + r + "\n" + q + "\n" + letters[last] +
                                 "\n" + p + "\n" + q + r + "\n" + r + z + "\n" + letters[0] +
                                 letters[last] + "\n";
        for (std::size_t maxWords : {0, 2, 3, 4}) {
            Plain::TPhraseModes modes;
            modes.Chars = c.Chars;
            modes.MaxWords = maxWords;
            const std::string path = folder.Write("dict.txt", dict);
            TDictFile file(path);
            TPhraseSearch search(source, ToPhraseOptions(modes));
            search.ReadDictionary(file);
            EXPECT_EQ(search.PackedWords(), c.PackedWords) << c.What;
            std::uint64_t found = 0;
            const TList phrases = CollectPhrases(search, found);
            EXPECT_EQ(found, phrases.size());
            const TList expected = Plain::Phrases(dict, source, modes);
            EXPECT_FALSE(expected.empty()) << c.What << " K=" << maxWords;
            EXPECT_EQ(phrases, expected) << c.What << " K=" << maxWords;
        }
    }
}

// 2,048 letters that each occur once fill 64 words of two-bit fields (the
// last case above); one more is more than the search packs.
TEST(PhraseAnagramsTest, TooManyDifferentLettersIsAnError) {
    std::string source;
    for (std::size_t i = 0; i < 2049; ++i) {
        source += NthLetter(i, true);
    }
    TPhraseOptions options;
    options.Chars = true;
    TPhraseSearch search(source, options);
    search.AddEntry(source);
    EXPECT_EQ(search.PackedWords(), 65u);
    try {
        search.Run([](const std::string_view*, std::size_t) { return true; });
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Too many different letters for phrases");
    }
}

// A phrase as long as the longest WORD the finder can be given (Linux
// passes an argument of up to 128 KiB, its end included) ends normally,
// found word by word without growing the call stack; so does a walk that
// goes as deep only to find that one word too few is allowed.
TEST(PhraseAnagramsTest, PhraseOfAnyLengthEnds) {
    const std::size_t length = 128 * 1024 - 1;
    for (const std::size_t maxWords : {std::size_t{0}, length - 1}) {
        TPhraseOptions options;
        options.MaxWords = maxWords;
        TPhraseSearch search(std::string(length, 'a'), options);
        search.AddEntry("a");
        std::size_t words = 0;
        bool allA = true;
        const std::uint64_t found =
            search.Run([&](const std::string_view* phrase, std::size_t count) {
                words = count;
                for (std::size_t i = 0; i < count; ++i) {
                    allA &= phrase[i] == "a";
                }
                return true;
            });
        EXPECT_EQ(found, maxWords == 0 ? 1u : 0u) << maxWords;
        EXPECT_EQ(words, maxWords == 0 ? length : 0) << maxWords;
        EXPECT_TRUE(allA) << maxWords;
    }
}

// A dictionary read on several threads gives the candidates of a plain
// read, in its order, whatever line falls on the edge of a thread's share:
// CR LF ends, a repeated word, an empty line, and a Ctrl-Z that ends the
// file part way.
TEST(PhraseAnagramsTest, ReadOnThreadsFindsWhatOneThreadFinds) {
    TSandbox folder;
    const std::vector<std::string> fitting = {"ab\r\n", "ba\n",    "c\n", "\n", "abc\n",
                                              "ab\n",   "cab\r\n", "b\n", "a\n"};
    std::string dict;
    for (std::size_t i = 0; dict.size() < (7u << 20); ++i) {
        dict += "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n";
        if (i % 5000 == 0) {
            dict += fitting[(i / 5000) % fitting.size()];
        }
    }
    const std::string whole = folder.Write("whole.txt", dict);
    dict.insert(dict.size() / 2, "\n\x1a");
    const std::string cut = folder.Write("cut.txt", dict + "cba\n");
    for (const std::string& path : {whole, cut}) {
        TList phrases[2];
        for (const unsigned workers : {0u, 2u}) {
            TDictFile file(path);
            TPhraseSearch search("abc", TPhraseOptions());
            search.ReadDictionary(file, workers);
            std::uint64_t found = 0;
            phrases[workers / 2] = CollectPhrases(search, found);
        }
        EXPECT_GE(phrases[0].size(), 5u) << path;
        EXPECT_EQ(std::count(phrases[0].begin(), phrases[0].end(), "cba"), 0) << path;
        EXPECT_EQ(phrases[0], phrases[1]) << path;
    }
}

// The poll is asked while the dictionary is read and while the walk goes
// on, with phrases coming or not; a false answer ends the search there, with
// the phrases found so far the first of the whole list.
TEST(PhraseAnagramsTest, PollEndsTheSearchAnywhere) {
    TSandbox folder;
    // Reading: the two phrases the dictionary holds never come.
    std::string filler;
    while (filler.size() < (3u << 20)) {
        filler += "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\n";
    }
    const std::string readPath = folder.Write("read.txt", "ab\nba\n" + filler);
    for (const unsigned workers : {0u, 2u}) {
        for (const bool goOn : {true, false}) {
            TDictFile file(readPath);
            TPhraseSearch search("ab", TPhraseOptions());
            int polls = 0;
            search.SetPoll([&] {
                ++polls;
                return goOn;
            });
            search.ReadDictionary(file, workers);
            std::uint64_t found = 0;
            const TList phrases = CollectPhrases(search, found);
            EXPECT_GE(polls, 1);
            EXPECT_EQ(search.Stopped(), !goOn);
            EXPECT_EQ(phrases, goOn ? TList({"ab", "ba"}) : TList()) << goOn << workers;
        }
    }

    // Phrases coming all the time (65,536 of them): stopped at the second
    // poll, the walk gave the first of them.
    std::string letters;
    std::string source;
    for (char c = 'a'; c <= 'p'; ++c) {
        letters += std::string(1, c) + "\n" + std::string(2, c) + "\n";
        source += std::string(2, c);
    }
    const std::string lettersPath = folder.Write("letters.txt", letters);
    TList all;
    for (const bool stop : {false, true}) {
        TDictFile file(lettersPath);
        TPhraseSearch search(source, TPhraseOptions());
        search.ReadDictionary(file);
        int polls = 0;
        if (stop) {
            search.SetPoll([&] { return ++polls < 2; });
        }
        std::uint64_t found = 0;
        const TList phrases = CollectPhrases(search, found);
        EXPECT_EQ(search.Stopped(), stop);
        if (!stop) {
            EXPECT_EQ(phrases.size(), 65536u);
            all = phrases;
            continue;
        }
        EXPECT_EQ(polls, 2);
        ASSERT_LT(phrases.size(), all.size());
        EXPECT_TRUE(std::equal(phrases.begin(), phrases.end(), all.begin()));
    }

    // No phrase at all (every word has two letters, the source 41), after a
    // vast number of tries, of which the poll cuts the walk short.
    std::string pairs;
    for (char x = 'a'; x <= 'h'; ++x) {
        for (char y = 'a'; y <= 'h'; ++y) {
            pairs += std::string{x, y, '\n'};
        }
    }
    const std::string pairsPath = folder.Write("pairs.txt", pairs);
    for (const std::size_t maxWords : {std::size_t{0}, std::size_t{20}}) {
        TDictFile file(pairsPath);
        TPhraseOptions options;
        options.MaxWords = maxWords;
        TPhraseSearch search("aaaaaabbbbbcccccdddddeeeeefffffggggghhhhh", options);
        search.ReadDictionary(file);
        int polls = 0;
        search.SetPoll([&] { return ++polls < 3; });
        std::uint64_t found = 0;
        EXPECT_TRUE(CollectPhrases(search, found).empty());
        EXPECT_EQ(polls, 3) << maxWords;
        EXPECT_TRUE(search.Stopped());
    }
}

} // namespace
