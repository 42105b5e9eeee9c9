// The single-word modes of vortello-find: each option's rules case by case,
// checked against the expected answer and the plain model, and the scan with
// a query against the plain model on random dictionaries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "search/scan/DictScan.h"
#include "search/scan/ParallelScan.h"
#include "search/words/WordModes.h"
#include "support/PlainModel.h"
#include "support/QueryCollect.h"

namespace {

Plain::TModes Blanks(unsigned n) {
    Plain::TModes m;
    m.Blanks = n;
    return m;
}

Plain::TModes Pattern(std::string glob, unsigned blanks = 0) {
    Plain::TModes m;
    m.HasPattern = true;
    m.Pattern = std::move(glob);
    m.Blanks = blanks;
    return m;
}

struct TCase {
    const char* What;
    std::string Word;
    Plain::TModes Modes;
    std::string Line;
    bool Hit;
};

void CheckCases(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
        const TWordQuery query(c.Word, ToModes(c.Modes));
        EXPECT_EQ(query.Matches(c.Line), c.Hit) << c.What << ": " << c.Line;
        EXPECT_EQ(Plain::Matches(c.Word, c.Line, c.Modes), c.Hit)
            << "model, " << c.What << ": " << c.Line;
    }
}

TEST(WordModesTest, Blanks) {
    CheckCases({
        {"no blank", "listen", Blanks(0), "tinsel", true},
        {"no blank", "listen", Blanks(0), "tinsels", false},
        {"one blank", "listen", Blanks(1), "tinsels", true},
        {"one blank", "listen", Blanks(1), "glisten", true},
        {"one blank", "listen", Blanks(1), "glistens", false},
        {"repeated letter", "aab", Blanks(1), "aaab", true},
        {"repeated letter", "aab", Blanks(1), "aaaab", false},
        {"repeated letter", "aab", Blanks(1), "abbb", false},
        {"repeated letter", "aab", Blanks(2), "abbb", true},
        {"blank for any byte", "a", Blanks(1), std::string("a\0", 2), true},
        {"only blanks", "", Blanks(2), "zz", true},
        {"most blanks", "", Blanks(255), std::string(255, 'q'), true},
        {"most blanks", "", Blanks(255), std::string(256, 'q'), false},
    });
}

TEST(WordModesTest, LengthsAndExact) {
    Plain::TModes min5;
    min5.MinLetters = 5;
    Plain::TModes max4;
    max4.MaxLetters = 4;
    Plain::TModes exact;
    exact.Exact = true;
    Plain::TModes exact1 = exact;
    exact1.Blanks = 1;
    Plain::TModes max2Chars = max4;
    max2Chars.MaxLetters = 2;
    Plain::TModes max2Bytes = max2Chars;
    max2Chars.Chars = true;
    CheckCases({
        {"min", "listen", min5, "silent", true},
        {"min", "listen", min5, "list", false},
        {"max", "listen", max4, "list", true},
        {"max", "listen", max4, "silent", false},
        {"exact", "listen", exact, "silent", true},
        {"exact", "listen", exact, "list", false},
        {"exact with a blank", "listen", exact1, "tinsels", true},
        {"exact with a blank", "listen", exact1, "silent", false},
        {"exact with a blank", "aab", exact1, "abab", true},
        {"exact with a blank", "aab", exact1, "abbb", false},
        {"bytes count", "\xC3\xA9t\xC3\xA9", max2Bytes, "t\xC3\xA9", false},
        {"characters count", "\xC3\xA9t\xC3\xA9", max2Chars, "t\xC3\xA9", true},
    });
}

TEST(WordModesTest, Patterns) {
    Plain::TModes folded = Pattern("[A-C]*");
    folded.IgnoreCase = true;
    CheckCases({
        {"crossword", "crane", Pattern("?a??e"), "nacre", true},
        {"crossword", "crane", Pattern("?a??e"), "crane", false},
        {"crossword", "crane", Pattern("?a??e"), "acre", false},
        {"star at both ends", "testing", Pattern("*in*"), "tin", true},
        {"star at both ends", "testing", Pattern("*in*"), "sting", true},
        {"star at both ends", "testing", Pattern("*in*"), "nit", false},
        {"stars", "testing", Pattern("**t*t**"), "test", true},
        {"escaped ?", "ab", Pattern("a\\?b", 1), "a?b", true},
        {"escaped ?", "ab", Pattern("a\\?b", 1), "axb", false},
        {"? any letter", "ab", Pattern("a?b", 1), "axb", true},
        {"escaped star", "ab", Pattern("a\\*", 1), "a*", true},
        {"escaped star", "ab", Pattern("a\\*", 1), "ab", false},
        {"set", "abc", Pattern("[ab]*"), "ba", true},
        {"set", "abc", Pattern("[ab]*"), "ca", false},
        {"negated set", "abc", Pattern("[!ab]*"), "ca", true},
        {"negated set", "abc", Pattern("[!ab]*"), "ac", false},
        {"range", "abcd", Pattern("[b-c][a-b]"), "ca", true},
        {"range", "abcd", Pattern("[b-c][a-b]"), "da", false},
        {"] first is a letter", "]a", Pattern("[]]a"), "]a", true},
        {"escape in a set", "]a", Pattern("[\\]x]a"), "]a", true},
        {"- at the end is a letter", "-a", Pattern("[a-]*"), "-a", true},
        {"range folds", "abc", folded, "ba", true},
        {"range folds", "abc", folded, "da", false},
    });
}

// Under the folding a letter is in a range when it, or a letter of the same
// folded case, is: the range as written, not its folded ends.
TEST(WordModesTest, RangesUnderCaseFolding) {
    const auto folded = [](std::string glob, bool chars) {
        Plain::TModes m = Pattern(std::move(glob), 1);
        m.IgnoreCase = true;
        m.Chars = chars;
        return m;
    };
    const std::string division = "\xC3\xB7", aGrave = "\xC3\xA0", thorn = "\xC3\xBE";
    const std::string kelvin = "\xE2\x84\xAA", longS = "\xC5\xBF";
    for (const bool chars : {false, true}) {
        SCOPED_TRACE(chars ? "characters" : "bytes");
        CheckCases({
            {"W is in [W-e]", "", folded("[W-e]", chars), "w", true},
            {"W is in [W-e]", "", folded("[W-e]", chars), "W", true},
            {"E is in [W-e]", "", folded("[W-e]", chars), "E", true},
            {"no case of V is in [W-e]", "", folded("[W-e]", chars), "v", false},
            {"Z is in [Y-b]", "", folded("[Y-b]", chars), "z", true},
            {"c is not in [Y-b]", "", folded("[Y-b]", chars), "C", false},
            {"E is in [A-_]", "", folded("[A-_]", chars), "e", true},
            {"_ has no case", "", folded("[5-Z]", chars), "_", false},
            {"^ has no case", "", folded("[5-Z]", chars), "^", false},
            {"z is in [5-Z] as Z", "", folded("[5-Z]", chars), "z", true},
            {"negated", "", folded("[!W-e]", chars), "w", false},
            {"negated", "", folded("[!W-e]", chars), "v", true},
        });
    }
    CheckCases({
        {"division sign has no case", "", folded("[\xC3\x80-\xC3\x9E]", true), division, false},
        {"a grave is in [\xC3\x80-\xC3\x9E]", "", folded("[\xC3\x80-\xC3\x9E]", true), aGrave,
         true},
        {"thorn is in [\xC3\x80-\xC3\x9E]", "", folded("[\xC3\x80-\xC3\x9E]", true), thorn, true},
        {"Kelvin sign folds onto k", "", folded("[j-l]", true), kelvin, true},
        {"k is in a range of the Kelvin sign", "", folded("[" + kelvin + "]", true), "K", true},
        {"long s is in [r-t]", "", folded("[r-t]", true), longS, true},
        {"S is in a range of long s", "", folded("[" + longS + "]", true), "S", true},
    });
}

TEST(WordModesTest, CharactersAndInvalidBytes) {
    Plain::TModes chars;
    chars.Chars = true;
    Plain::TModes charsBlank = chars;
    charsBlank.Blanks = 1;
    Plain::TModes bytes;
    Plain::TModes oneLetter = chars;
    oneLetter.HasPattern = true;
    oneLetter.Pattern = "?";
    const std::string eAcute = "\xC3\xA9";
    const std::string pound = "\xC2\xA3";
    const std::string aTilde = "\xC3\xA3"; // made of bytes of é and £
    CheckCases({
        {"two characters' bytes", eAcute + pound, bytes, aTilde, true},
        {"two characters' bytes", eAcute + pound, chars, aTilde, false},
        {"a character", eAcute + pound, chars, pound + eAcute, true},
        {"a blank is a character", "a", charsBlank, "a" + eAcute, true},
        {"a blank is a byte", "a", Blanks(1), "a" + eAcute, false},
        {"? is a character", eAcute, oneLetter, eAcute, true},
        {"lone lead byte", "\xC3", chars, "\xC3", true},
        {"lone lead byte", "\xC3", chars, eAcute, false},
        {"lone continuation", "\xA9\xC3", chars, eAcute, false},
        {"lone continuation", "\xA9\xC3", bytes, eAcute, true},
        {"cut sequence", "\xE2\x82", oneLetter, "\xE2\x82", false},
        {"overlong slash is two letters", "\xC0\xAF", oneLetter, "\xC0\xAF", false},
        {"surrogate is three letters", "\xED\xA0\x80", oneLetter, "\xED\xA0\x80", false},
        {"past U+10FFFF is four letters", "\xF4\x90\x80\x80", oneLetter, "\xF4\x90\x80\x80", false},
        {"highest character", "\xF4\x8F\xBF\xBF", oneLetter, "\xF4\x8F\xBF\xBF", true},
        {"overlong three bytes", "\xE0\x80\xAF", oneLetter, "\xE0\x80\xAF", false},
    });
}

TEST(WordModesTest, CaseFolding) {
    Plain::TModes bytes;
    bytes.IgnoreCase = true;
    Plain::TModes chars = bytes;
    chars.Chars = true;
    Plain::TModes charsPattern = chars;
    charsPattern.HasPattern = true;
    charsPattern.Pattern = "STRA\xC3\x9F?";
    CheckCases({
        {"ASCII", "Listen", bytes, "SILENT", true},
        {"printed as it stands", "listen", bytes, "Silent", true},
        {"bytes: only ASCII folds", "\xC3\xA9", bytes, "\xC3\x89", false},
        {"characters fold", "\xC3\xA9", chars, "\xC3\x89", true},
        {"case-sensitive without", "listen", Plain::TModes(), "Silent", false},
        {"sharp s stays one letter", "STRASSE", chars,
         "Stra\xC3\x9F"
         "e",
         false},
        {"sharp s",
         "stra\xC3\x9F"
         "e",
         chars,
         "STRA\xC3\x9F"
         "E",
         true},
        {"capital sharp s folds to sharp s",
         "stra\xC3\x9F"
         "e",
         chars,
         "STRA\xE1\xBA\x9E"
         "E",
         true},
        {"pattern folds",
         "stra\xC3\x9F"
         "e",
         charsPattern,
         "Stra\xE1\xBA\x9E"
         "e",
         true},
        {"final sigma", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", chars,
         "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", true},
        {"final sigma", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", chars,
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", true},
        // Simple folding leaves the dotted capital I as it is (only the
        // full or the Turkic folding changes it).
        {"dotted capital I", "i", chars, "\xC4\xB0", false},
        {"dotted capital I", "\xC4\xB0", chars, "\xC4\xB0", true},
        {"dotless i", "I", chars, "\xC4\xB1", false},
        {"dotless i", "i", chars, "I", true},
    });
}

TEST(WordModesTest, MalformedPatternsAndBlanksAreRefused) {
    for (const char* glob : {"[abc", "ab\\", "[", "[!", "[]", "[a\\", "x[a-"}) {
        TWordModes modes;
        modes.HasPattern = true;
        modes.Pattern = glob;
        EXPECT_THROW(TWordQuery("abc", modes), EWordQueryError) << glob;
        EXPECT_FALSE(Plain::GlobWellFormed(Plain::LetterValues(glob, Plain::TModes()))) << glob;
    }
    TWordModes modes;
    modes.Blanks = 256;
    EXPECT_THROW(TWordQuery("abc", modes), EWordQueryError);
}

// The word search on the query's modes, on small buffers and slices on this
// thread and split into small shares on two threads, each word once too:
// its hits must be the model's.
void ExpectScansFindWhatTheModelFinds(const std::string& dict, const std::string& word,
                                      const Plain::TModes& m, const std::string& what) {
    const Plain::TScanResult expected = Plain::Scan(dict, word, m);
    const int fd = ::memfd_create("dict", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, dict.data(), dict.size()), static_cast<ssize_t>(dict.size()));
    for (const bool unique : {false, true}) {
        const std::vector<std::string> hits = unique ? FirstOfEach(expected.Hits) : expected.Hits;
        for (const unsigned workers : {0u, 2u}) {
            const std::string how =
                what + (unique ? ", unique" : "") + " on " + std::to_string(workers) + " workers";
            TWordSearchPace pace;
            pace.Workers = workers;
            pace.ShareBytes = 16;
            pace.BufferBytes = 64;
            pace.SliceLines = 3;
            ::lseek(fd, 0, SEEK_SET);
            TDictFile file(fd, "dict");
            TWordSearch search(word, ToModes(m), unique, file);
            const TWordSearchResult result = RunWordSearch(search, pace);
            EXPECT_EQ(result.Hits, hits) << how;
            EXPECT_EQ(result.HitCount, hits.size()) << how;
            if (workers == 0) {
                EXPECT_EQ(result.Lines, expected.Lines) << how;
            } else if (dict.find('\x1a') == std::string::npos) {
                EXPECT_EQ(result.Shares, (dict.size() + 15) / 16) << how;
            } else { // a Ctrl-Z at a line's start may end the dictionary early
                EXPECT_LE(result.Shares, (dict.size() + 15) / 16) << how;
            }
        }
    }
    ::close(fd);
}

// Random text made of pieces: letters, line breaks, runs.
struct TRandomPieces {
    std::mt19937 Random;
    std::vector<std::string> Pieces;
    std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(Random() % n); }
    std::string Text(std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) {
            s += Pieces[Pick(Pieces.size())];
        }
        return s;
    }
};

// Every mode, alone and combined, on random dictionaries.
TEST(WordModesTest, ScanWithQueryFindsWhatTheModelFinds) {
    TRandomPieces random{std::mt19937(12),
                         {"a", "b", "B", "c", "\xC3\xA9", "\xC3\x89", "\xC3", "\xA9", "\r", "\n",
                          "\n", "\x1a", "?", "\xCF\x82", "\xCE\xA3"}};
    const auto pick = [&](std::size_t n) { return random.Pick(n); };
    const char* globs[] = {"*", "?*", "*a*", "[!a]*", "[a-c]?*", "\\?*", "*\xC3\xA9"};
    for (int round = 0; round < 400; ++round) {
        std::string word = random.Text(pick(6));
        word.erase(std::remove(word.begin(), word.end(), '\n'), word.end());
        Plain::TModes m;
        m.Blanks = static_cast<unsigned>(pick(3));
        m.MinLetters = pick(3);
        m.MaxLetters = pick(4) == 0 ? 2 : ~std::size_t{0};
        m.Exact = pick(4) == 0;
        m.HasPattern = pick(2) == 0;
        m.Pattern = globs[pick(std::size(globs))];
        m.Chars = pick(2) == 0;
        m.IgnoreCase = pick(2) == 0;
        ExpectScansFindWhatTheModelFinds(random.Text(pick(200)), word, m,
                                         "round " + std::to_string(round));
    }
}

// With a game alphabet, on random dictionaries, and the score of each hit.
// The alphabet is Spanish in small: CH, LL and RR begin with tiles of their
// own (so that "ch" makes no H), Ñ is a tile, accents fold, ß folds to two
// tiles and K is none; byte E1 is á as a code point, but no UTF-8. Words of
// up to 14 tiles and more take the scan's packed sum and its counters,
// lines of ASCII and others the plain and the decoding test.
TEST(WordModesTest, ScanWithAlphabetFindsWhatTheModelFinds) {
    TAlphabetDefinition definition;
    definition.Name = "Small";
    int value = 0;
    for (const char* tile : {"A", "C", "CH", "E", "H", "L", "LL", "O", "R", "RR", "S", "\xC3\x91",
                             "I", "T", "N", "D", "U", "P"}) {
        definition.Tiles.emplace_back(tile, ++value % 9);
    }
    definition.Folds.emplace_back("\xC3\x9F", "SS");
    definition.FoldAccents = true;
    const auto alphabet = std::make_shared<const TAlphabet>(definition);
    TRandomPieces random{std::mt19937(21),
                         {"c",        "h", "ch", "l",  "ll",       "r",        "rr",
                          "a",        "e", "O",  "s",  "\xC3\xB1", "\xC3\x91", "\xC3\xA9",
                          "\xC3\x9F", "k", "\n", "\n", "\r",       "\xE1",     "\xC3",
                          "i",        "t", "n",  "d",  "u",        "p"}};
    const auto pick = [&](std::size_t n) { return random.Pick(n); };
    const char* globs[] = {"*", "?*", "*a*", "[!a]*", "[c-h]?*", "*rr", "c*", "?\xC3\xB1*"};
    std::vector<TTile> tiles;
    for (int round = 0; round < 300; ++round) {
        std::string word;
        do {
            word = random.Text(round % 5 == 0 ? 8 + pick(12) : pick(6));
            word.erase(std::remove(word.begin(), word.end(), '\n'), word.end());
        } while (!alphabet->Cut(word, tiles));
        Plain::TModes m;
        m.Alphabet = alphabet;
        m.Blanks = static_cast<unsigned>(pick(3));
        m.MinLetters = pick(3);
        m.MaxLetters = pick(4) == 0 ? 3 : ~std::size_t{0};
        m.Exact = pick(4) == 0;
        m.HasPattern = pick(3) == 0;
        m.Pattern = globs[pick(std::size(globs))];
        const std::string dict = random.Text(pick(300));
        const std::string what = "round " + std::to_string(round) + ", " + word;
        ExpectScansFindWhatTheModelFinds(dict, word, m, what);
        const TWordQuery query(word, ToModes(m));
        for (const std::string& hit : Plain::Scan(dict, word, m).Hits) {
            EXPECT_EQ(query.Score(hit), Plain::TileScore(word, hit, *alphabet))
                << what << ": " << hit;
        }
    }
}

// Words of more than 14 letters without blanks: each letter mode tests a
// line in one sum of narrow fields, whose guard bits must catch a letter used
// once too often. Each line is some of the word's letters in another order,
// then perhaps changed so that it no longer fits, or fits only by a rule of
// the mode: a letter again in the other case, a letter two or three times
// more, an accented letter, a byte that is no letter.
TEST(WordModesTest, LongWordsWithoutBlanks) {
    TAlphabetDefinition definition;
    definition.Name = "Latin";
    for (char c = 'A'; c <= 'Z'; ++c) {
        definition.Tiles.emplace_back(std::string(1, c), 1);
    }
    definition.FoldAccents = true;
    const auto alphabet = std::make_shared<const TAlphabet>(definition);
    std::mt19937 random(5);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::string words[] = {"abcdefghijklmnopqrstuvwxyz",
                                 "thequickbrownfoxjumpsoverthelazydog",
                                 "aabbccddeeffgghhiijjkkllmmnnooppqq"};
    for (int round = 0; round < 80; ++round) {
        Plain::TModes m;
        switch (round % 4) {
        case 1:
            m.Chars = true;
            break;
        case 2:
            m.IgnoreCase = true;
            break;
        case 3:
            m.Alphabet = alphabet;
            break;
        default:
            break;
        }
        const std::string& word = words[pick(std::size(words))];
        std::string dict;
        for (int line = 0; line < 40; ++line) {
            std::string letters = word;
            std::shuffle(letters.begin(), letters.end(), random);
            letters.resize(1 + pick(letters.size()));
            const char c = letters[pick(letters.size())];
            switch (pick(6)) {
            case 0:
                letters += static_cast<char>(c - 'a' + 'A');
                break;
            case 1:
                letters.append(2 + pick(2), c);
                break;
            case 2:
                letters.insert(pick(letters.size()), "\xC3\xA9");
                break;
            case 3:
                letters += '-';
                break;
            default:
                break;
            }
            dict += letters + '\n';
        }
        ExpectScansFindWhatTheModelFinds(dict, word, m,
                                         "round " + std::to_string(round) + ", " + word);
    }
}

// Blanks alone in byte mode: the scan counts the blanks each line needs and
// its hits go out untested. Words of up to 6 letters and of more take the
// sum's two layouts; the pieces make lines that cross buffers and blocks,
// lines with carriage returns and Ctrl-Z, and lines of more than 128 bytes,
// some of which their carriage returns bring back under it.
TEST(WordModesTest, ScanAloneDecidesBlanksInByteMode) {
    TRandomPieces random{std::mt19937(7),
                         {"l", "i", "s", "t", "e", "n", "N", "x", "\xC3", std::string(1, '\0'),
                          "\n", "\n", "\n", "\r", "\x1a", std::string(70, 'e'),
                          std::string(60, '\r')}};
    const auto pick = [&](std::size_t n) { return random.Pick(n); };
    const char* words[] = {"listen", "ee", "lisTENxyz\xC3", "n"};
    for (int round = 0; round < 120; ++round) {
        Plain::TModes m;
        m.Blanks = 1 + static_cast<unsigned>(pick(TOutsideLimit::MaxMost));
        m.IgnoreCase = pick(2) == 0;
        const std::string word = words[round % std::size(words)];
        ASSERT_TRUE(TWordQuery(word, ToModes(m)).ScanDecides()) << word;
        ExpectScansFindWhatTheModelFinds(random.Text(pick(400)), word, m,
                                         word + " with " + std::to_string(m.Blanks) + " blanks");
    }
    // Other modes, letters as characters, or more blanks than the masks
    // bound leave the test to the query.
    Plain::TModes chars = Blanks(1);
    chars.Chars = true;
    Plain::TModes least = Blanks(1);
    least.MinLetters = 2;
    for (const Plain::TModes& m : {chars, least, Pattern("l*", 1), Blanks(0), Blanks(17)}) {
        EXPECT_FALSE(TWordQuery("listen", ToModes(m)).ScanDecides());
    }
}

} // namespace
