// Game alphabets: the shipped files against the facts of each language's
// word game, case by case (folds, tiles of several letters, words that
// cannot be played, scores), and malformed files refused with a clear text.

#include "Unit_Data/Unit_Alphabets.h"
#include "search/SearchOptions.h"
#include "search/phrases/PhraseAnagrams.h"
#include "search/words/Utf8.h"
#include "search/words/WordModes.h"

#include "support/PlainModel.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Checks how alphabets are read from ini files, cut words into tiles and score them, then how the
// word and phrase searches behave when they count tiles. Data takes one path throughout: a file
// becomes a TAlphabetDefinition, that becomes a TAlphabet, and the searches hold the alphabet
// through their options. Tests of the shipped files read from this folder, which the build
// supplies as a macro; the others write their own files into a sandbox. Most tests are tables
// walked by one loop, so a new fact is usually a new row. Folder arguments here end in a slash.
const std::string LangDir = std::string(VORTELLO_LANG_DIR) + "/";

// The tiles of a word as text, joined by spaces; "-" when it cannot be
// played.
std::string Tiles(const TAlphabet& alphabet, const std::string& word) {
    std::vector<TTile> tiles;
    // A failed Cut gives "-" and whatever is in tiles is ignored, so a table row can state "cannot
    // be played" in the same column as a tile list.
    if (!alphabet.Cut(word, tiles)) {
        return "-";
    }
    std::string text;
    for (TTile t : tiles) {
        // The separator goes before each tile but the first, so tiles of several letters stay
        // visible: P E RR O is four tiles, P E R R O would be five.
        text += (text.empty() ? "" : " ") + alphabet.TileText(t);
    }
    return text;
}

struct TCutCase {
    const char* Alphabet;
    std::string Word;
    std::string Tiles;
};

TEST(AlphabetsTest, ShippedAlphabetsFoldAndCutAsTheirGamesDo) {
    // One letter may give several tiles and several letters one tile. German Straße has 6 letters
    // and 7 tiles because ß folds to S S, while Ä stays a tile of its own; Spanish perro has 5
    // letters and 4 tiles because RR is taken as one. A single character without a tile or fold,
    // such as the K of Spanish kilo, makes the whole word unplayable.
    const std::vector<TCutCase> cases = {
        {"English", "Listen", "L I S T E N"},
        {"English", "naïve", "N A I V E"},
        {"English", "cœur", "C O E U R"},
        {"English", "Æsop", "A E S O P"},
        {"English", "Straße", "S T R A S S E"},
        {"English", "don't", "-"},
        {"English", "R2D2", "-"},
        {"Deutsch", "Straße", "S T R A S S E"},
        {"Deutsch", "STRAẞE", "S T R A S S E"},
        {"Deutsch", "Ärger", "Ä R G E R"},
        {"Deutsch", "Öl", "Ö L"},
        {"Deutsch", "müde", "M Ü D E"},
        {"Deutsch", "Café", "C A F E"},
        {"Français", "élève", "E L E V E"},
        {"Français", "Noël", "N O E L"},
        {"Français", "garçon", "G A R C O N"},
        {"Français", "œuvre", "O E U V R E"},
        {"Français", "aujourd'hui", "-"},
        {"Español", "perro", "P E RR O"},
        {"Español", "chico", "CH I C O"},
        {"Español", "llama", "LL A M A"},
        {"Español", "niño", "N I Ñ O"},
        {"Español", "canción", "C A N C I O N"},
        {"Español", "pingüino", "P I N G U I N O"},
        {"Español", "kilo", "-"},
        {"Español", "web", "-"},
        {"Русский", "ёлка", "Ё Л К А"},
        {"Русский", "Скала", "С К А Л А"},
        {"Русский", "йод", "Й О Д"},
        {"Русский", "cкала", "-"}, // a Latin c
    };
    std::map<std::string, TAlphabet> alphabets;
    for (const TAlphabetDefinition& definition : ListAlphabets(LangDir).Alphabets) {
        alphabets.emplace(definition.Name, TAlphabet(definition));
    }
    for (const TCutCase& c : cases) {
        // at() throws for a name that was not listed, so a shipped alphabet that fails to load
        // fails the test instead of passing unnoticed.
        const TAlphabet& alphabet = alphabets.at(c.Alphabet);
        EXPECT_EQ(Tiles(alphabet, c.Word), c.Tiles) << c.Alphabet << ": " << c.Word;
    }
}

TEST(AlphabetsTest, ShippedAlphabetsAreListedInOrderWithTheirValues) {
    const TAlphabetList list = ListAlphabets(LangDir);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(list.Errors.empty()) << list.Errors.front();
    std::vector<std::string> names;
    for (const TAlphabetDefinition& definition : list.Alphabets) {
        names.push_back(definition.Name);
    }
    // The order matters beyond this check: the cases below pick their alphabet by its position in
    // the list.
    EXPECT_EQ(names,
              (std::vector<std::string>{"English", "Deutsch", "Français", "Español", "Русский"}));
    // Alphabet is an index into the list and Tiles the number of tiles the whole alphabet has, not
    // the length of the word.
    struct TValueCase {
        std::size_t Alphabet;
        std::size_t Tiles;
        std::string Word; // whose tiles' values add up to
        int Sum;
    };
    // The sums are written tile by tile. Spanish chorro is CH 5, O 1, RR 8, O 1, so 15 from four
    // tiles; adding up its six letters one by one would miss the values of CH and RR.
    const std::vector<TValueCase> cases = {
        {0, 26, "quiz", 10 + 1 + 1 + 10},     {1, 29, "Öl", 8 + 2},
        {1, 29, "Jäger", 6 + 6 + 2 + 1 + 1},  {2, 26, "kiwi", 10 + 1 + 10 + 1},
        {3, 28, "chorro", 5 + 1 + 8 + 1},     {3, 28, "ñu", 8 + 1},
        {4, 33, "щёлка", 10 + 3 + 2 + 2 + 1},
    };
    for (const TValueCase& c : cases) {
        const TAlphabet alphabet(list.Alphabets.at(c.Alphabet));
        EXPECT_EQ(alphabet.TileCount(), c.Tiles) << alphabet.Name();
        std::vector<TTile> tiles;
        // Asserted, since the score of a word that was not cut would say nothing.
        ASSERT_TRUE(alphabet.Cut(c.Word, tiles)) << c.Word;
        // The word serves as its own rack, so no tile comes from a blank and the score is the
        // plain sum of the values.
        EXPECT_EQ(alphabet.Score(tiles, tiles), c.Sum) << alphabet.Name() << ": " << c.Word;
    }
}

// The rack supplies what it holds; the rest comes from blanks, worth 0.
TEST(AlphabetsTest, ScoreCountsOnlyTheTilesTheRackHolds) {
    // The shipped name is written English, so this lookup also shows that a name is found in
    // another case.
    const TAlphabet english(FindAlphabet(LangDir, "english"));
    const auto score = [&](const std::string& rack, const std::string& word) {
        std::vector<TTile> rackTiles, wordTiles;
        // EXPECT rather than ASSERT: an ASSERT returns without a value, which a lambda returning
        // the score cannot do. The empty rack used below must also cut successfully, into no
        // tiles.
        EXPECT_TRUE(english.Cut(rack, rackTiles) && english.Cut(word, wordTiles));
        return english.Score(rackTiles, wordTiles);
    };
    EXPECT_EQ(score("aeinrst", "stainer"), 7);
    EXPECT_EQ(score("aeinrst", "strange"), 6); // G from a blank
    EXPECT_EQ(score("aeinrst", "zest"), 3);    // Z from a blank
    EXPECT_EQ(score("quiz", "quiz"), 22);
    // Q 10, U 1 and I 1 are on the rack; the Z, worth 10 in the case above, now counts 0.
    EXPECT_EQ(score("qui", "quiz"), 12);
    EXPECT_EQ(score("", "quiz"), 0);
}

struct TMalformedCase {
    const char* What;
    std::string Text;
    std::string Error; // part of the message, after the file's name
};

// Tiles A to Z with value 1, from line 4 of a file (lines 1 to 3: head).
std::string Letters() {
    std::string tiles;
    for (char c = 'A'; c <= 'Z'; ++c) {
        tiles += std::string(1, c) + "=1\n";
    }
    return tiles;
}

// n folds of characters from U+4E00 on, each onto tile A.
std::string Folds(int n) {
    std::string folds;
    for (int i = 0; i < n; ++i) {
        // Each fold gets a character of its own, so no fold repeats another and the number of
        // folds is what a test of the limit meets. Even for 4097 folds the last character is
        // U+5E00.
        AppendUtf8(0x4E00 + i, folds);
        folds += "=A\n";
    }
    return folds;
}

TEST(AlphabetsTest, MalformedFilesAreRefusedWithTheirReason) {
    const std::string head = "[Alphabet]\nName=Test\n";
    const std::string tiles = head + "[Tiles]\n" + Letters(); // lines 1 to 29
    std::string manyTiles = head + "[Tiles]\n";
    for (int i = 0; i <= 256; ++i) {
        manyTiles += "Q" + std::to_string(i) + "=1\n"; // the 257th on line 260
    }
    const std::vector<TMalformedCase> cases = {
        {"empty file", "", ": is empty"},
        {"no name", "[Tiles]\nA=1\n", ": [Alphabet] has no Name"},
        {"no tiles", head, ": the alphabet has no tiles"},
        {"no value", head + "[Tiles]\nA=1\nB=\n", ", line 5: tile B has no value"},
        {"a value below 0", head + "[Tiles]\nA=-1\n", ", line 4: tile A has no value"},
        {"a tile twice", head + "[Tiles]\nA=1\nb=2\na=3\n", ", line 6: tile A is given twice"},
        {"a fold onto no tile", tiles + "[Folds]\nß=SS\nþ=Þ\n", ", line 32: \"þ\" folds to \"Þ\""},
        {"a fold of two characters", head + "[Tiles]\nA=1\n[Folds]\nab=A\n",
         ", line 6: the fold of \"ab\" is not of one character"},
        {"not UTF-8 in a tile", head + "[Tiles]\n\xC3=1\n", ", line 4: not UTF-8 text"},
        {"not UTF-8 in the name", "[Alphabet]\nName=X\xFF\n[Tiles]\nA=1\n",
         ", line 2: not UTF-8 text"},
        {"not UTF-8 in a comment", tiles + "; caf\xE9\n", ", line 30: not UTF-8 text"},
        {"not UTF-8 in a line without =", head + "\xC0\x80\n[Tiles]\nA=1\n",
         ", line 3: not UTF-8 text"},
        {"a tile of 9 letters", tiles + "ABCDEFGHI=1\n",
         ", line 30: tile ABCDEFGHI has more than 8 letters"},
        {"a tile of a megabyte", tiles + std::string(1 << 20, 'Q') + "=1\n",
         ", line 30: tile QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ... has more than 8 letters"},
        {"257 tiles", manyTiles, ", line 260: more than 256 tiles"},
        {"a fold onto 5 tiles", tiles + "[Folds]\nÆ=AE\n&=ABCDE\n",
         ", line 32: \"&\" folds onto more than 4 tiles"},
        {"a fold onto 5 tiles of 8 letters",
         head + "[Tiles]\nABCDEFGH=1\n[Folds]\nÆ=abcdefghabcdefghabcdefghabcdefghabcdefgh\n",
         ", line 6: \"Æ\" folds onto more than 4 tiles"},
        {"a fold onto millions of tiles", tiles + "[Folds]\nO=" + std::string(3900000, 'A') + "\n",
         ", line 31: \"O\" folds onto more than 4 tiles"},
        {"4097 folds", tiles + "[Folds]\n" + Folds(4097), ", line 4127: more than 4096 folds"},
        {"a lone surrogate in UTF-16",
         std::string("\xFF\xFE[\0A\0]\0\n\0N\0a\0m\0e\0=\0\x00\xD8\n\0", 24),
         ", line 2: not UTF-16 text"},
    };
    TSandbox sandbox;
    const std::string path = sandbox.Path() + "/Alphabet_Test.ini";
    for (const TMalformedCase& c : cases) {
        // One path serves all cases, each overwriting the file of the one before.
        WriteFileBytes(path, c.Text);
        try {
            ReadAlphabetFile(path);
            // Reached when the file was read without an exception. An exception of another type is
            // not caught below, and the test framework reports it as a failure.
            ADD_FAILURE() << c.What << ": accepted";
        } catch (const EAlphabetError& e) {
            const std::string message = e.what();
            // Position 0 means the message starts with this text; what follows it is left open, so
            // a case may state just the part that matters.
            EXPECT_EQ(message.find("Alphabet file " + path + c.Error), 0u)
                << c.What << ": " << message.substr(0, 200);
            // The limit includes the path. It holds for the megabyte tile and the fold of 3.9
            // million letters too, so a message must shorten what it quotes from the file.
            EXPECT_LT(message.size(), 200u) << c.What;
        }
    }
}

// Windows editors save with a byte order mark, or in UTF-16: the same
// alphabet, line for line. The limits' edges are accepted.
TEST(AlphabetsTest, EncodingsAndTheLimitsEdgesAreRead) {
    // Three tiles in file order: Ñ is 0, ABCDEFGH is 1, A is 2. Two entries sit on a limit: a tile
    // of 8 letters and a fold onto 4 tiles. The last fold is of U+1F600, which takes a surrogate
    // pair in UTF-16, and the lines end in CR LF.
    const std::string text = "; ñ\r\n[Alphabet]\r\nName=Ñandú\r\n[Tiles]\r\nÑ=8\r\nABCDEFGH=2\r\n"
                             "A=1\r\n[Folds]\r\nÆ=AAAA\r\nß=abcdefgh\r\n\xF0\x9F\x98\x80=ñ\r\n";
    const auto utf16 = [&](bool little) {
        // The byte order mark is put first as an ordinary unit, so the byte swap below writes it
        // as FF FE for little endian and FE FF for big endian.
        std::u16string units = u"\uFEFF";
        // The text above is UTF-8; its characters, one by one, as UTF-16.
        for (std::size_t i = 0; i < text.size();) {
            std::int32_t c = 0;
            // Gives the length in bytes and sets c to the character. A length of 0 would keep i in
            // place and the loop from ending, so the text above has to stay well-formed UTF-8.
            const std::size_t length = Utf8SequenceLength(text, i, c);
            if (c >= 0x10000) {
                // The character less 0x10000 is split into its upper bits and its lower ten. For
                // U+1F600 that leaves 0xF600, which gives 0xD83D here and 0xDE00 on the next line.
                units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                units += static_cast<char16_t>(c);
            }
            i += length;
        }
        std::string bytes;
        for (char16_t u : units) {
            const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    std::string manyTiles = "[Alphabet]\nName=Many\n[Tiles]\n";
    // 255 tiles, one short of the limit; the A=1 added further down, which the folds need as their
    // target, makes it 256.
    for (int i = 0; i < 255; ++i) {
        manyTiles += "Q" + std::to_string(i) + "=1\n";
    }
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"UTF-8", text},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text},
        {"UTF-16LE", utf16(true)},
        {"UTF-16BE", utf16(false)},
    };
    TSandbox sandbox;
    const std::string path = sandbox.Path() + "/Alphabet_Test.ini";
    for (const auto& [what, bytes] : cases) {
        WriteFileBytes(path, bytes);
        const TAlphabetDefinition definition = ReadAlphabetFile(path);
        EXPECT_EQ(definition.Name, "Ñandú") << what;
        const TAlphabet alphabet(definition);
        // Asserted because the next check reads tile 1, which needs at least two tiles.
        ASSERT_EQ(alphabet.TileCount(), 3u) << what;
        EXPECT_EQ(alphabet.TileText(1), "ABCDEFGH") << what;
        // The file gives the fold for Æ, and the word has æ: a fold applies in either case. Æ
        // yields four tiles, ß a single tile of 8 letters, and U+1F600 the tile Ñ.
        EXPECT_EQ(Tiles(alphabet, "æß\xF0\x9F\x98\x80"), "A A A A ABCDEFGH Ñ") << what;
    }
    // Both limits are met exactly in one file: 256 tiles and 4096 folds.
    WriteFileBytes(path, manyTiles + "A=1\n[Folds]\n" + Folds(4096));
    const TAlphabet many(ReadAlphabetFile(path));
    EXPECT_EQ(many.TileCount(), 256u);
    // The first fold and the 512th, since U+4FFF is U+4E00 + 511.
    EXPECT_EQ(Tiles(many, "\xE4\xB8\x80\xE4\xBF\xBF"), "A A"); // U+4E00, U+4FFF
}

// What stands where a file should is named, not taken for an empty file.
TEST(AlphabetsTest, WhatIsNoFileIsNamed) {
    TSandbox sandbox;
    const std::string dir = sandbox.Path() + "/";
    fs::create_directories(dir + "folder.ini");
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a
    // reader that did not look at the kind of file first would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo((dir + "fifo.ini").c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir + "missing.ini", "does not exist"},
        {dir + "folder.ini", "is a folder, not a file"},
        {dir + "fifo.ini", "is a FIFO, not a file"},
        {"/dev/zero", "is a device, not a file"},
    };
    for (const auto& [path, error] : cases) {
        try {
            ReadAlphabetFile(path);
            ADD_FAILURE() << path << ": accepted";
        } catch (const EAlphabetError& e) {
            // The whole message is compared here, unlike in the test of malformed files, so
            // nothing may follow the reason.
            EXPECT_EQ(std::string(e.what()), "Alphabet file " + path + ": " + error);
        }
    }
}

TEST(AlphabetsTest, AMalformedListedFileIsSkippedAndAnUnknownNameExplained) {
    TSandbox sandbox;
    const std::string dir = sandbox.Path() + "/";
    // Six entries name three files. Good.ini is listed plainly, with ./ and through a link;
    // Bad.ini plainly and through sub/..; Missing.ini once.
    WriteFileBytes(dir + "LangSettings.ini", "[Alphabets]\n1=Bad.ini\n2=Good.ini\n3=Missing.ini\n"
                                             "4=./Good.ini\n5=sub/../Bad.ini\n6=Link.ini\n");
    WriteFileBytes(dir + "Bad.ini", "[Alphabet]\nName=Bad\n");
    WriteFileBytes(dir + "Good.ini", "[Alphabet]\nName=Good\n[Tiles]\nA=1\nB=2\n");
    // The folder has to exist, or sub/../Bad.ini would not resolve to Bad.ini and would count as
    // one more missing file.
    fs::create_directories(dir + "sub");
    fs::create_symlink(dir + "Good.ini", dir + "Link.ini");
    // Each file is read once, however often and under whatever spelling it
    // is listed.
    const TAlphabetList list = ListAlphabets(dir);
    // The sizes are asserted before indexing. They also prove the single reading: without it Good
    // would be listed three times and Bad.ini reported twice.
    ASSERT_EQ(list.Alphabets.size(), 1u);
    EXPECT_EQ(list.Alphabets[0].Name, "Good");
    ASSERT_EQ(list.Errors.size(), 2u);
    // Errors come in the order of the list, so Bad.ini, the first entry, is reported before
    // Missing.ini.
    EXPECT_NE(list.Errors[0].find("Bad.ini"), std::string::npos);
    EXPECT_NE(list.Errors[1].find("Missing.ini"), std::string::npos);
    try {
        FindAlphabet(dir, "Klingon");
        ADD_FAILURE() << "an unknown name was accepted";
    } catch (const EAlphabetError& e) {
        // The names offered are those of alphabets that could be read, so Bad is not among them.
        EXPECT_EQ(std::string(e.what()), "no alphabet named Klingon (installed: Good)");
    }
    // The path of a file is accepted in place of a name.
    EXPECT_EQ(FindAlphabet(dir, dir + "Good.ini").Name, "Good");
}

// Word is the rack, Modes is text for ModesOf, and Line is the dictionary line tried against it.
// Score is compared on a hit; the 0 of a miss is a filler.
struct TQueryCase {
    const char* Alphabet;
    std::string Word;
    std::string Modes;
    std::string Line;
    bool Hit;
    int Score;
};

// Options as words: "blanks=N", "exact", "min=N", "max=N", "pattern=GLOB".
TWordModes ModesOf(const std::string& text, const TAlphabetDefinition& definition) {
    TWordModes modes;
    modes.Alphabet = std::make_shared<TAlphabet>(definition);
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // A word without = gives npos, so name becomes the whole word and value stays empty. The
        // first = divides, so a pattern may contain another one, but no space, since the text is
        // split at spaces.
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (name == "blanks") {
            modes.Blanks = static_cast<unsigned>(std::stoul(value));
        } else if (name == "exact") {
            modes.Exact = true;
        } else if (name == "min") {
            modes.MinLetters = std::stoul(value);
        } else if (name == "max") {
            modes.MaxLetters = std::stoul(value);
        } else {
            // Whatever is not named above has to be the pattern, so a misspelt option in a table
            // fails here.
            EXPECT_EQ(name, "pattern");
            modes.HasPattern = true;
            modes.Pattern = value;
        }
    }
    return modes;
}

// The word modes count tiles: blanks stand for any tile, lengths and ? count
// tiles, and the pattern's letters fold as a word's do.
TEST(AlphabetsTest, SearchesCountTilesAndScoreWhatTheRackSupplies) {
    // Spanish perro scores P 3, E 1, RR 8, O 1, so 13. On the same rack pero needs a single R,
    // which RR does not supply: without a blank it is a miss, with one it scores 3 + 1 + 0 + 1 =
    // 5. Blanks stand for tiles of the alphabet, so two of them still do not make the K of kilo.
    // In patterns ? takes the whole RR, and the range c to d takes in CH.
    const std::vector<TQueryCase> cases = {
        {"English", "aeinrst", "", "Retains", true, 7},
        {"English", "aeinrst", "", "strange", false, 0},
        {"English", "aeinrst", "blanks=1", "strange", true, 6},
        {"English", "aeinrst", "blanks=1", "strangle", false, 0},
        {"English", "aeinrst", "blanks=1", "zest", true, 3},
        {"English", "aeinrst", "", "rétain", true, 6},
        {"English", "aeinrst", "", "it's", false, 0},
        {"Français", "etre", "", "être", true, 4},
        {"Français", "etre", "exact", "être", true, 4},
        {"Français", "etre", "exact", "tête", false, 0},
        {"Deutsch", "strasse", "", "Straße", true, 7},
        {"Deutsch", "strasse", "max=6", "Straße", false, 0},
        {"Deutsch", "strasse", "min=7", "Straße", true, 7},
        {"Deutsch", "arger", "", "Ärger", false, 0},
        {"Deutsch", "ärger", "", "ÄRGER", true, 11},
        {"Español", "perro", "exact", "perro", true, 13},
        {"Español", "perro", "max=4", "perro", true, 13},
        {"Español", "perro", "max=3", "perro", false, 0},
        {"Español", "pero", "", "perro", false, 0},
        {"Español", "perro", "", "pero", false, 0},
        {"Español", "perro", "blanks=1", "pero", true, 5},
        {"Español", "nino", "", "niño", false, 0},
        {"Español", "oco", "blanks=1", "ocho", true, 2},
        {"Español", "ilo", "blanks=2", "kilo", false, 0},
        {"Español", "perro", "pattern=?e?o", "perro", true, 13},
        {"Español", "perro", "pattern=??o", "perro", false, 0},
        {"Español", "perro", "pattern=*RR*", "perro", true, 13},
        {"Español", "ochenta", "pattern=[c-d]*", "chateo", true, 9},
        {"Español", "ochenta", "pattern=[D-E]*", "chateo", false, 0},
        {"Русский", "ёлка", "", "Ёлка", true, 8},
        {"Русский", "скала", "", "Ёлка", false, 0},
    };
    // Definitions are kept rather than alphabets because ModesOf builds a new alphabet for each
    // query.
    std::map<std::string, TAlphabetDefinition> definitions;
    for (const TAlphabetDefinition& definition : ListAlphabets(LangDir).Alphabets) {
        definitions.emplace(definition.Name, definition);
    }
    for (const TQueryCase& c : cases) {
        const TWordQuery query(c.Word, ModesOf(c.Modes, definitions.at(c.Alphabet)));
        const std::string& line = c.Line;
        EXPECT_EQ(query.Matches(line), c.Hit)
            << c.Alphabet << " " << c.Word << " " << c.Modes << ": " << c.Line;
        if (c.Hit) {
            EXPECT_EQ(query.Score(line), c.Score) << c.Alphabet << " " << c.Word << ": " << c.Line;
        }
    }
}

TEST(AlphabetsTest, AWordOrPatternOfNoTilesIsRefused) {
    const TAlphabetDefinition spanish = FindAlphabet(LangDir, "Español");
    // The first word has letters without a Spanish tile and no pattern, so the word itself is
    // refused. perro can be played, so the other two are refused for their patterns; K is no tile
    // even as the end of a range.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kiwi", ""},
        {"perro", "pattern=[a-k]*"},
        {"perro", "pattern=w*"},
    };
    for (const auto& [word, modes] : cases) {
        EXPECT_THROW(TWordQuery(word, ModesOf(modes, spanish)), EWordQueryError)
            << word << " " << modes;
    }
}

// A 0 in MaxWords or MinLetters leaves the search's own default in place.
struct TPhraseCase {
    const char* Alphabet;
    std::string Source;
    std::size_t MaxWords;
    std::size_t MinLetters;
    std::vector<std::string> Phrases; // in the search's order
};

// Phrases in tiles: each word of the source and each entry is cut alone,
// folds join letters written apart (é and E, ß and SS), an entry that cannot
// be played is no candidate, and lengths count tiles. The search agrees with
// the plain model, which cuts the same way, and with the phrases expected.
TEST(AlphabetsTest, PhrasesCountTilesAsTheModelDoes) {
    // One dictionary serves all languages, so each alphabet also meets entries it cannot play and
    // has to pass over them. ro and RO are separate entries with the same tiles, and both appear
    // in the results.
    const std::string dictionary = "perro\nrope\nper\nro\nRO\nchico\nhi\ncoc\nkilo\nlo\n"
                                   "élan\nLane\nnal\né\nStraße\nstras\nse\nSS\nrate\n"
                                   "de\nÄrger\narger\nger\nÄr\nёлка\nёл\nка\nелка\n";
    // Two cases depend on a limit. With elan e, nal é é would also use up the tiles, but it has
    // three words and the limit is 2. With strasse and a minimum of 3, stras se drops out because
    // se has two tiles.
    const std::vector<TPhraseCase> cases = {
        {"Español", "per ro", 0, 0, {"per ro", "per RO"}}, // R R is no RR
        {"Español", "perro", 0, 0, {"perro"}},
        {"Español", "chi co", 0, 0, {"chico"}},     // CH I C O, no H for "hi"
        {"Español", "c h i c o", 0, 0, {"hi coc"}}, // C and H apart are no CH
        {"Español", "kilo", 0, 0, {}},              // no K tile: refused
        {"Français", "elan", 0, 0, {"élan", "Lane", "nal é"}},
        {"Français", "elan e", 2, 0, {"élan é", "Lane é"}},
        {"Deutsch", "strasse", 0, 0, {"Straße", "stras se"}},
        {"Deutsch", "strasse", 0, 3, {"Straße"}},
        {"Deutsch", "ärger", 0, 0, {"Ärger", "ger Är"}},
        {"Русский", "ёлка", 0, 0, {"ёлка", "ёл ка"}},
    };
    std::map<std::string, std::shared_ptr<const TAlphabet>> alphabets;
    for (const TAlphabetDefinition& definition : ListAlphabets(LangDir).Alphabets) {
        alphabets.emplace(definition.Name, std::make_shared<TAlphabet>(definition));
    }
    const std::vector<std::string> lines = Plain::Lines(dictionary);
    for (const TPhraseCase& c : cases) {
        const auto alphabet = alphabets.at(c.Alphabet);
        const std::string what = std::string(c.Alphabet) + ": " + c.Source;
        TSearchOptions options;
        options.Word = c.Source;
        options.Phrases = true;
        options.Alphabet = alphabet;
        if (c.MaxWords != 0) {
            options.MaxWords = c.MaxWords;
        }
        if (c.MinLetters != 0) {
            options.MinLetters = c.MinLetters;
        }
        const TSearchOptionsError error = SearchOptionsError(options);
        // An unplayable source is refused twice: the check of the options names the alphabet, and
        // the constructor throws for a caller that skipped that check. No search exists then, so
        // the rest of the loop is passed over.
        if (c.Source == "kilo") {
            EXPECT_EQ(error.Kind, TSearchOptionsErrorKind::WordNotInAlphabet);
            EXPECT_EQ(error.Alphabet, "Español");
            EXPECT_THROW(TPhraseSearch(c.Source, PhraseOptionsOf(options)), EWordQueryError);
            continue;
        }
        EXPECT_FALSE(error) << what;
        // The source is fixed at construction, all entries are added next, and Run comes last
        // because it draws on them.
        TPhraseSearch search(c.Source, PhraseOptionsOf(options));
        for (const std::string& line : lines) {
            search.AddEntry(line);
        }
        std::vector<std::string> found;
        // The words arrive as views, so they are joined into a string of their own before being
        // kept. Each call returns true because the full list is wanted.
        search.Run([&](const std::string_view* words, std::size_t count) {
            std::string phrase;
            for (std::size_t i = 0; i < count; ++i) {
                phrase += (i == 0 ? "" : " ") + std::string(words[i]);
            }
            found.push_back(phrase);
            return true;
        });
        EXPECT_EQ(found, c.Phrases) << what;
        Plain::TPhraseModes modes;
        modes.MaxWords = c.MaxWords;
        modes.MinLetters = c.MinLetters;
        // The model cuts with the same alphabet as the search, so this comparison tests how
        // phrases are put together, not the cutting, which has its own test above. The lambda
        // refers to alphabet, which lives as long as modes does.
        modes.Tiles = [&alphabet](std::string_view text, std::vector<std::int32_t>& tiles) {
            return alphabet->Cut(text, tiles);
        };
        // Both results are compared with the same list, order included, so the model must also
        // give its phrases in the search's order.
        EXPECT_EQ(Plain::Phrases(dictionary, c.Source, modes), c.Phrases) << what;
    }
}

} // namespace
