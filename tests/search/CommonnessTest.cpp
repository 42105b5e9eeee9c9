// How common a word is: the commonness file's rules, and words compared as
// each kind of search compares them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "search/words/Commonness.h"
#include "support/Sandbox.h"

namespace {

// Checks how a list of words with levels turns into the commonness of a single word.
// ParseCommonness or one of the file readers makes a TCommonnessList, which keeps the entries as
// listed. A TCommonness built from that list and a TWordModes then answers Of(word), with Rarest
// for a word that has no entry. The first test varies the modes over one list; the others cover
// the line rules, the file beside a dictionary and the SCOWL lists. Files are written to a
// TSandbox that each test makes for itself.
constexpr std::uint32_t Rarest = TCommonness::Rarest;

// Ten letters, accents folded away, ß folded onto two tiles.
std::shared_ptr<const TAlphabet> SmallAlphabet() {
    TAlphabetDefinition definition;
    definition.Name = "Small";
    // The ten letters are exactly those of listen, strasse and resume, so xyz and the mark in
    // "listen!" find no tile.
    for (const char* tile : {"A", "E", "I", "L", "M", "N", "R", "S", "T", "U"}) {
        definition.Tiles.emplace_back(tile, 1);
    }
    // The two bytes are ß in UTF-8. Folded, Straße becomes the seven tiles of STRASSE, so the two
    // entries meet and the smaller of 50 and 60 holds.
    definition.Folds.emplace_back("\xC3\x9F", "SS");
    definition.FoldAccents = true;
    return std::make_shared<const TAlphabet>(definition);
}

TEST(CommonnessTest, WordsCompareAsTheSearchComparesThem) {
    // The literals break after \x9F because a hex escape takes every hex digit that follows, and
    // the e would become part of it.
    const TCommonnessList list = ParseCommonness("listen\t35\n"
                                                 "Listen\t10\n"
                                                 "tinsel\t35\n"
                                                 "Stra\xC3\x9F"
                                                 "e\t50\n"
                                                 "STRASSE\t60\n"
                                                 "r\xC3\xA9sum\xC3\xA9\t40\n"
                                                 "xyz\t20\n",
                                                 "list");
    TWordModes written;
    TWordModes bytesFolded;
    // Chars stays false here, so only ASCII letters fold: É and é differ in their second byte and
    // remain different words.
    bytesFolded.IgnoreCase = true;
    TWordModes charsFolded;
    charsFolded.Chars = true;
    charsFolded.IgnoreCase = true;
    TWordModes tiles;
    tiles.Alphabet = SmallAlphabet();
    struct TCase {
        const char* Name;
        // A reference, so the mode objects above must live as long as the table of cases.
        const TWordModes& Modes;
        const char* Word;
        std::uint32_t Level;
    };
    // LISTEN shows the rules side by side: as written it has no entry, while with case ignored it
    // meets listen (35) and Listen (10) and gets 10. The word enlist has the letters of listen but
    // stays Rarest, as the order of letters counts here.
    const TCase cases[] = {
        {"as written", written, "listen", 35},
        {"as written", written, "Listen", 10},
        {"as written", written, "LISTEN", Rarest},
        {"as written", written,
         "Stra\xC3\x9F"
         "e",
         50},
        {"as written", written, "strasse", Rarest},
        {"as written", written, "enlist", Rarest},
        {"as written", written, "", Rarest},
        // The smallest level of the entries that fold alike.
        {"ASCII case", bytesFolded, "LISTEN", 10},
        {"ASCII case", bytesFolded, "strasse", 60},
        {"ASCII case", bytesFolded,
         "STRA\xC3\x9F"
         "E",
         50},
        {"ASCII case", bytesFolded, "R\xC3\x89SUM\xC3\x89", Rarest},
        {"Unicode case", charsFolded, "R\xC3\x89SUM\xC3\x89", 40},
        // Simple case folding keeps ß one letter.
        {"Unicode case", charsFolded,
         "stra\xC3\x9F"
         "e",
         50},
        {"Unicode case", charsFolded, "strasse", 60},
        {"Unicode case", charsFolded, "tinsel", 35},
        {"tiles", tiles, "lisTen", 10},
        {"tiles", tiles, "strasse", 50},
        {"tiles", tiles, "resume", 40},
        {"tiles", tiles, "Tinsel", 35},
        // No tiles, in the word or in the entry.
        {"tiles", tiles, "xyz", Rarest},
        {"tiles", tiles, "listen!", Rarest},
    };
    for (const TCase& c : cases) {
        // The modes go in with the list, so each case needs a lookup of its own.
        const TCommonness commonness(list, c.Modes);
        EXPECT_EQ(commonness.Of(c.Word), c.Level) << c.Name << ": " << c.Word;
    }
    // Seven entries give four words: listen and Listen fall together, so do Straße and STRASSE,
    // and xyz is left out.
    EXPECT_EQ(TCommonness(list, tiles).Size(), 4u) << "listen, tinsel, strasse, resume";
}

TEST(CommonnessTest, FileRulesAndFaults) {
    // One text for several rules: the CR before a line end is dropped, an empty line is skipped, a
    // word may hold a space, 0 is a valid level and the last line needs no line end.
    const TCommonnessList list = ParseCommonness("a\t5\r\n\nb c\t0\na\t3\nb\t7", "f");
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"a", 5}, {"b c", 0}, {"a", 3}, {"b", 7}};
    // The parser keeps both entries for a, in file order; choosing between 5 and 3 is left to
    // TCommonness.
    EXPECT_EQ(list.Entries, expected);
    // A word listed twice has the smaller level, whichever comes first.
    const TCommonness commonness(list, TWordModes());
    EXPECT_EQ(commonness.Of("a"), 3u);
    EXPECT_EQ(commonness.Of("b c"), 0u);
    EXPECT_EQ(commonness.Size(), 3u);
    EXPECT_TRUE(ParseCommonness("", "f").Entries.empty());

    struct TCase {
        const char* Text;
        const char* Error;
    };
    const TCase faults[] = {
        {"listen", "f: line 1: no tab between word and level"},
        {"a\t1\n\t5", "f: line 2: no word before the tab"},
        {"a\t1\n\nb\t", "f: line 3: the level must be a whole number from 0 to 1000000000, not ''"},
        {"a\t-1", "f: line 1: the level must be a whole number from 0 to 1000000000, not '-1'"},
        {"a\t1 ", "f: line 1: the level must be a whole number from 0 to 1000000000, not '1 '"},
        {"a\t1\t2", "f: line 1: the level must be a whole number from 0 to 1000000000, not '1\t2'"},
        {"a\t1000000001",
         "f: line 1: the level must be a whole number from 0 to 1000000000, not '1000000001'"},
        {"a\t99999999999999999999",
         "f: line 1: the level must be a whole number from 0 to 1000000000, not "
         "'99999999999999999999'"},
    };
    for (const TCase& c : faults) {
        try {
            ParseCommonness(c.Text, "f");
            // Without this a text that is wrongly accepted would pass, as the check of the message
            // runs only in the handler.
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const ECommonnessError& e) {
            EXPECT_EQ(std::string(e.what()), c.Error);
        }
    }
}

TEST(CommonnessTest, FileBesideTheDictionary) {
    // Only the last extension of the file name is replaced: x.tar.gz keeps .tar. A dot in a
    // folder's name or at the start of the file name begins no extension.
    const std::pair<const char*, const char*> places[] = {
        {"Dict_eng.txt", "Dict_eng.common"},
        {"/usr/share/dict/words", "/usr/share/dict/words.common"},
        {"/a.b/words", "/a.b/words.common"},
        {"dir/.hidden", "dir/.hidden.common"},
        {"x.tar.gz", "x.tar.common"},
    };
    for (const auto& [dictionary, file] : places) {
        EXPECT_EQ(CommonnessFileOf(dictionary), file) << dictionary;
    }

    TSandbox folder;
    // A missing file is an empty result, not an error; a folder or a malformed line throws.
    EXPECT_FALSE(ReadCommonnessFile(folder.Path() + "/missing.common"));
    const std::string good = folder.Write("good.common", "air\t10\nani\t95\n");
    const std::optional<TCommonnessList> read = ReadCommonnessFile(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Entries.size(), 2u);
    // The second line has a space for its tab; the good first line does not save the file.
    const std::string bad = folder.Write("bad.common", "air\t10\nani 95\n");
    EXPECT_THROW(ReadCommonnessFile(bad), ECommonnessError);
    try {
        ReadCommonnessFile(folder.Path());
        ADD_FAILURE() << "a folder read as a file";
    } catch (const ECommonnessError& e) {
        EXPECT_EQ(std::string(e.what()), folder.Path() + ": is a folder");
    }
}

TEST(CommonnessTest, EnglishFromScowlLists) {
    TSandbox folder;
    EXPECT_FALSE(ReadScowlCommonness(folder.Path() + "/missing"));
    // Must come before the first Write: the folder exists but is still empty, which gives no list
    // either.
    EXPECT_FALSE(ReadScowlCommonness(folder.Path()));
    // The number that ends the file name is the level of its words. The word silent is in the
    // lists 10 and 20 and gets 10.
    folder.Write("english-words.10", "listen\nsilent\n");
    folder.Write("english-words.20", "silent\r\nSilent\n\n");
    folder.Write("american-words.35", "color\n");
    folder.Write("british-words.10", "colour\n");
    folder.Write("english-proper-names.50", "Lisbon\n");
    // Neither a graded list of the three nor one of its kinds.
    folder.Write("american_variant_1-words.95", "colorize\n");
    folder.Write("english-words.txt", "zebra\n");
    folder.Write("english-hacker.50", "foo\n");
    const std::optional<TCommonnessList> list = ReadScowlCommonness(folder.Path());
    ASSERT_TRUE(list);
    // Default modes fold nothing, so Silent keeps its own 20 beside the 10 of silent.
    const TCommonness commonness(*list, TWordModes());
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"listen", 10}, {"silent", 10}, {"Silent", 20},    {"color", 35},        {"colour", 10},
        {"Lisbon", 50}, {"", Rarest},   {"zebra", Rarest}, {"colorize", Rarest}, {"foo", Rarest},
    };
    for (const auto& [word, level] : cases) {
        EXPECT_EQ(commonness.Of(word), level) << word;
    }
}

} // namespace
