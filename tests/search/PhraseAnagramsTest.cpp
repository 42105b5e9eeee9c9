// The phrase anagram search against the brute-force model, on small
// dictionaries read through the dictionary reader.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/DictScan.h"
#include "search/PhraseAnagrams.h"
#include "support/PlainModel.h"
#include "support/Sandbox.h"

namespace {

std::vector<std::string> Search(TSandbox& folder, const std::string& dict,
                                const std::string& source, const TPhraseOptions& options) {
    const std::string path = folder.Write("dict.txt", dict);
    TDictFile file(path);
    TPhraseSearch search(source, options);
    search.ReadDictionary(file);
    std::vector<std::string> phrases;
    const std::uint64_t found = search.Run([&](const std::string_view* words, std::size_t count) {
        std::string phrase;
        for (std::size_t i = 0; i < count; ++i)
            phrase += (i ? " " : "") + std::string(words[i]);
        phrases.push_back(phrase);
        return true;
    });
    EXPECT_EQ(found, phrases.size());
    return phrases;
}

using TList = std::vector<std::string>;

TEST(PhraseAnagramsTest, NamedCases) {
    TSandbox folder;
    const struct {
        const char* what;
        std::string dict;
        std::string source;
        std::size_t maxWords;
        std::size_t minLetters;
        bool ignoreCase;
        TList expected;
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
        options.MaxWords = c.maxWords;
        options.MinLetters = c.minLetters;
        options.IgnoreCase = c.ignoreCase;
        EXPECT_EQ(Search(folder, c.dict, c.source, options), c.expected) << c.what;
        EXPECT_EQ(plain::Phrases(c.dict, c.source, c.maxWords, c.minLetters, c.ignoreCase),
                  c.expected)
            << c.what << " (model)";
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
            for (int i = 0; i < length; ++i)
                dict.push_back(random() % 12 == 0 ? ' ' : alphabet[random() % alphabet.size()]);
            dict += random() % 5 == 0 ? "\r\n" : "\n";
        }
        std::string source;
        const int length = static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i)
            source.push_back(random() % 6 == 0 ? ' ' : alphabet[random() % alphabet.size()]);
        TPhraseOptions options;
        options.MaxWords = random() % 4;
        options.MinLetters = random() % 3;
        options.IgnoreCase = random() % 2 == 0;
        EXPECT_EQ(
            Search(folder, dict, source, options),
            plain::Phrases(dict, source, options.MaxWords, options.MinLetters, options.IgnoreCase))
            << testing::PrintToString(dict) << " / " << testing::PrintToString(source)
            << " K=" << options.MaxWords << " min=" << options.MinLetters
            << " ignoreCase=" << options.IgnoreCase;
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

} // namespace
