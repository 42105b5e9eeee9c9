// Meanings from WordNet and dictd files: base forms, the index orders,
// dictzip chunks, and what malformed data gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/meanings/Dictd.h"
#include "search/meanings/Meanings.h"
#include "search/meanings/WordNet.h"
#include "support/MeaningFiles.h"
#include "support/Sandbox.h"

namespace {

// "headword/part of speech/gloss" for each meaning, for short expectations.
std::vector<std::string> Brief(const std::vector<TMeaning>& meanings) {
    // Keeps the order of the meanings, so an expectation fixes that too. An empty part of speech
    // leaves two slashes side by side.
    std::vector<std::string> brief;
    for (const TMeaning& meaning : meanings) {
        brief.push_back(meaning.Headword + "/" + meaning.PartOfSpeech + "/" + meaning.Gloss);
    }
    return brief;
}

// Writes a small WordNet folder under the sandbox: an index and a data file for each of three
// parts of speech, and an exception list for each. There are no adverb files, so lookups have to
// work without them.
void WriteWordNet(const TSandbox& folder, const std::string& dir) {
    const auto write = [&](const std::string& name, const TWordNetPart& part) {
        WriteFileBytes(folder.Root / dir / ("index." + name), part.Index);
        WriteFileBytes(folder.Root / dir / ("data." + name), part.Data);
    };
    // goose is entered twice to give one headword two senses, which must come back in this order.
    // The underscore in ice_cream stands for a space and is shown as one.
    write("noun", WordNetPart('n', {{"retina", "the light-sensitive membrane"},
                                    {"goose", "a web-footed bird"},
                                    {"goose", "a silly person"},
                                    {"run", "a score in baseball"},
                                    {"box", "a container"},
                                    {"ice_cream", "a frozen dessert"},
                                    {"man", "an adult male"}}));
    write("verb", WordNetPart('v', {{"run", "move fast on foot"}, {"box", "fight with fists"}}));
    // Type s is WordNet's adjective satellite; a lookup still reports it as adjective.
    write("adj", WordNetPart('s', {{"big", "of great size"}}));
    // Each line gives an inflected form and then its base. men is not listed, so man has to come
    // from a suffix rule.
    WriteFileBytes(folder.Root / dir / "noun.exc", "geese goose\nmice mouse\n");
    WriteFileBytes(folder.Root / dir / "verb.exc", "ran run\n");
    WriteFileBytes(folder.Root / dir / "adj.exc", "bigger big\n");
}

class WordNetTest : public testing::Test {
  protected:
    TSandbox Folder;
    // The files must exist before a test builds its TWordNet, since the constructor already reads
    // the exception lists and throws on a bad one.
    void SetUp() override { WriteWordNet(Folder, "wordnet"); }
    std::string Dir() const { return Folder.Path() + "/wordnet"; }
};

// Whole lists are compared, so an extra meaning fails as much as a lost one. RETINAS is lowered,
// loses its s and is found as retina. boxes can be a plural or a verb form and gives both, while
// boxing gives the verb alone. The last two words test the edges: an empty word, and one that is
// nothing but a suffix.
TEST_F(WordNetTest, BaseAndInflectedForms) {
    const TWordNet wordNet(Dir());
    const struct {
        std::string Word;
        std::vector<std::string> Expected;
    } cases[] = {
        {"retina", {"retina/noun/the light-sensitive membrane"}},
        {"retinas", {"retina/noun/the light-sensitive membrane"}},
        {"RETINAS", {"retina/noun/the light-sensitive membrane"}},
        {"geese", {"goose/noun/a web-footed bird", "goose/noun/a silly person"}},
        {"ran", {"run/verb/move fast on foot"}},
        // Nouns come before verbs, both from the suffix rule.
        {"runs", {"run/noun/a score in baseball", "run/verb/move fast on foot"}},
        {"boxes", {"box/noun/a container", "box/verb/fight with fists"}},
        {"boxing", {"box/verb/fight with fists"}},
        {"men", {"man/noun/an adult male"}},
        {"bigger", {"big/adjective/of great size"}},
        {"ice cream", {"ice cream/noun/a frozen dessert"}},
        {"ice_cream", {"ice cream/noun/a frozen dessert"}},
        // An exception whose base form the index lacks, and a word it lacks.
        {"mice", {}},
        {"retinal", {}},
        {"", {}},
        {"s", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Brief(wordNet.Lookup(c.Word)), c.Expected) << c.Word;
    }
}

std::string ManyOffsets(int count) {
    // Each offset is a space and eight digits, the form of an index line. With 1001 of them the
    // line agrees with its own counts, so only the size of the count can be the reason to refuse
    // it.
    std::string offsets;
    for (int i = 0; i < count; ++i) {
        offsets += " 00000000";
    }
    return offsets;
}

TEST_F(WordNetTest, MalformedDataIsAnError) {
    // 2 << 20 is 2097152 bytes, and no line end follows them in the file, so a reader looking for
    // the end of the line has to stop at a limit of its own.
    const std::string longGloss(2 << 20, 'x');
    const struct {
        std::string File;
        std::string Bytes;
        std::string Fault;
    } cases[] = {
        // The counts disagree with the offsets that follow.
        {"index.noun", "retina n 3 0 3 0 00000052  \n", "index.noun: malformed line"},
        {"index.noun", "retina n 1 0 1 0 0000x052  \n", "index.noun: malformed line"},
        // Cut short inside the offset: it names a line that is no synset's.
        {"index.noun", "retina n 1 0 1 0 0000", "data.noun: no synset at offset 0"},
        {"index.noun", "retina n 1 0 1 0 99999999  \n", "data.noun: offset 99999999 lies beyond"},
        // More senses than any word has: refused before they are read.
        {"index.noun", "retina n 1001 0 1001 0" + ManyOffsets(1001) + "\n",
         "index.noun: malformed line"},
        {"data.noun", "  1 licence\n00000012 05 n 01 retina 0 000 | " + longGloss, "is too long"},
    };
    // Each case gets a fresh folder with one file replaced, so the fault found can only come from
    // that file.
    for (const auto& c : cases) {
        TSandbox folder;
        WriteWordNet(folder, "wordnet");
        WriteFileBytes(folder.Root / "wordnet" / c.File, c.Bytes);
        // Built outside the try block: a bad index or data file must not fail here, but only in
        // the lookup that reads it.
        const TWordNet wordNet(folder.Path() + "/wordnet");
        try {
            wordNet.Lookup("retina");
            // The start of the bytes is enough to tell the cases apart; the whole would put two
            // megabytes into the message.
            ADD_FAILURE() << c.Bytes.substr(0, 60) << ": no error";
        } catch (const EMeaningDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Fault), std::string::npos) << e.what();
        }
    }
    TSandbox folder;
    WriteWordNet(folder, "wordnet");
    // went has no base form after it. Unlike the faults above, this one must surface in the
    // constructor.
    WriteFileBytes(folder.Root / "wordnet" / "verb.exc", "ran run\nwent\n");
    EXPECT_THROW(TWordNet(folder.Path() + "/wordnet"), EMeaningDataError);
}

// Entries of a small dictd database; one of them is longer than a chunk.
std::vector<TDictdEntry> Entries() {
    // The order cases below refer to these entries by position, counted from 0, so banana is 5. A
    // new entry belongs at the end, with its position added to each order. Some pairs differ only
    // in case (apple, Apple) or in punctuation (Ice cream, ice-cream), which is where the orders
    // and the lookup have to tell them apart.
    return {
        {"00-database-short", "A test database\n"},
        {"aardvark", "aardvark\n  An animal that eats ants.\n"},
        {"a-frame", "A-frame\n  A house shaped like an A.\n"},
        {"apple", "apple\n  A fruit.\n"},
        {"Apple", "Apple\n  A company.\n"},
        {"banana", "banana\n  " + std::string(150, 'y') + "\n"},
        {"Ice cream", "Ice cream\n  A frozen dessert.\n"},
        {"ice-cream", "ice-cream\n  The same, hyphened.\n"},
        {"zebra", "zebra\n  A striped horse.\n"},
        {"\xC3\xA4pfel", "\xC3\xA4pfel\n  apples\n"},
        {"\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0", "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0\n  fir tree\n"},
    };
}

// Lines holds positions in Entries(), in the order they are written to the index; Order is what
// the database must recognise from that index.
struct TOrderCase {
    const char* Name;
    TDictdOrder Order;
    std::vector<std::size_t> Lines;
};

// GoogleTest finds this function through the type's namespace and uses it to print the parameter;
// without it a failure would show the struct as raw bytes.
void PrintTo(const TOrderCase& c, std::ostream* out) {
    *out << c.Name;
}

class DictdOrderTest : public testing::TestWithParam<TOrderCase> {
  protected:
    TSandbox Folder;
};

// The same entries are written in the order of the case. The database has to work out that order
// by itself, and the lookups must give the same answers in all of them: a search by halves under a
// wrongly recognised order would miss words that are there.
TEST_P(DictdOrderTest, FindsEntriesInEveryChunk) {
    const std::vector<TDictdEntry> entries = Entries();
    std::vector<TDictdEntry> ordered;
    for (const std::size_t line : GetParam().Lines) {
        ordered.push_back(entries[line]);
    }
    // The index and the text are built together from the reordered list, so the offsets in the
    // index match this text and no other.
    const TDictdFiles files = DictdFiles(ordered);
    Folder.Write("test.index", files.Index);
    // Chunks of 32 bytes: most entries cross one, banana's spans five.
    Folder.Write("test.dict.dz", DictzipBytes(files.Text, 32));
    const TDictdDatabase database(Folder.Path() + "/test.index");
    // The name is that of the index file without its extension; it also marks each meaning as its
    // Source.
    EXPECT_EQ(database.Name(), "test");
    EXPECT_EQ(database.Order(), GetParam().Order);
    // Case is ignored but punctuation is not, even where the index order leaves it out: aframe
    // finds nothing, although the folded order files A-frame under those letters, and Ice-Cream
    // does not bring up Ice cream. In a gloss, a line break and the indent after it become one
    // space.
    const struct {
        std::string Word;
        std::vector<std::string> Glosses;
    } cases[] = {
        {"aardvark", {"aardvark An animal that eats ants."}},
        {"zebra", {"zebra A striped horse."}},
        {"a-frame", {"A-frame A house shaped like an A."}},
        {"banana", {"banana " + std::string(150, 'y')}},
        {"ICE CREAM", {"Ice cream A frozen dessert."}},
        {"Ice-Cream", {"ice-cream The same, hyphened."}},
        {"apple", {"apple A fruit.", "Apple A company."}},
        // Capitals of two UTF-8 bytes: \xC3\x84 (A with diaeresis) and \xD0\x81 (Cyrillic IO).
        {"\xC3\x84pfel", {"\xC3\xA4pfel apples"}},
        {"\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90", {"\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0 fir tree"}},
        // The database's own entries, a prefix and a word it lacks.
        {"00-database-short", {}},
        {"app", {}},
        {"zebras", {}},
        {"aframe", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> glosses;
        for (const TMeaning& meaning : database.Lookup(c.Word)) {
            EXPECT_EQ(meaning.Source, "test");
            glosses.push_back(meaning.Gloss);
        }
        // The order of entries with the same headword is the index's.
        std::sort(glosses.begin(), glosses.end());
        std::vector<std::string> expected = c.Glosses;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(glosses, expected) << c.Word;
    }
}

// How the orders differ: folded, a-frame is compared as aframe and follows aardvark, since f comes
// after a. In Lower the hyphen, 0x2D, is below a, 0x61, so entry 2 moves ahead of entry 1. In
// Bytes the capitals of Apple and Ice cream, 0x41 and 0x49, come before all small letters, so 4
// and 6 follow the database's own entry.
INSTANTIATE_TEST_SUITE_P(
    Orders, DictdOrderTest,
    testing::Values(
        // dictd's own order: case and punctuation left out.
        TOrderCase{"Folded", TDictdOrder::Folded, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // Case folded, punctuation compared: '-' before letters.
        TOrderCase{"Lower", TDictdOrder::Lower, {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
        TOrderCase{"Bytes", TDictdOrder::Bytes, {0, 4, 6, 2, 1, 3, 5, 7, 8, 9, 10}},
        TOrderCase{"Unsorted", TDictdOrder::Unsorted, {8, 9, 3, 0, 5, 2, 7, 10, 1, 6, 4}}),
    [](const testing::TestParamInfo<TOrderCase>& info) { return std::string(info.param.Name); });

TEST(DictdNumberTest, DecodesBase64Digits) {
    const struct {
        std::string Text;
        bool Valid;
        std::uint64_t Value;
    } cases[] = {
        {"A", true, 0},
        {"B", true, 1},
        {"/", true, 63},
        {"BA", true, 64},
        {"5I", true, 57 * 64 + 8},
        {"", false, 0},
        {"A=", false, 0},
        {"AAAAAAAAAAA", false, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t value = 0;
        EXPECT_EQ(DecodeDictdNumber(c.Text, value), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(value, c.Value) << c.Text;
            // Encoding must give the text back, so DictdNumber writes no leading A except for zero
            // itself.
            EXPECT_EQ(DictdNumber(value), c.Text == "A" ? "A" : c.Text);
        }
    }
}

// count index lines for headword, each an empty entry of its own.
std::string ManyEntries(const std::string& headword, int count) {
    std::string index;
    for (int i = 0; i < count; ++i) {
        // The running number is the offset and A, which is 0, the length, so no two lines are
        // alike.
        index += headword + "\t" + DictdNumber(static_cast<std::uint64_t>(i)) + "\tA\n";
    }
    return index;
}

TEST(DictdTest, MalformedDataIsAnError) {
    const TDictdFiles files = DictdFiles(Entries());
    const std::string dictzip = DictzipBytes(files.Text, 32);
    std::string shortTable = dictzip;
    // The first chunk's size one byte short: it no longer inflates alone.
    shortTable[22] = static_cast<char>(shortTable[22] - 1);
    std::string noTable = dictzip;
    // Byte 3 holds the gzip flags. With the flag for the extra field cleared the file is still
    // gzip by its first bytes, but no longer announces a chunk table, so it needs an error other
    // than the one for plain text.
    noTable[3] = 0;
    // Each case spoils the index or the dict and leaves the other good. The huge entry claims 2^40
    // bytes, so its length must be refused before memory is set aside for it. The entry beyond the
    // text has a harmless length, B or 1, and only its offset, 1048576, is wrong.
    const struct {
        std::string Name;
        std::string Index;
        std::string Dict;
        std::string Fault;
    } cases[] = {
        {"truncated index", files.Index.substr(0, files.Index.size() - 3), dictzip, "is malformed"},
        {"bad number", "apple\tA*\tB\n", dictzip, "line 1 is malformed"},
        {"one field", "apple\n", dictzip, "line 1 is malformed"},
        {"table past the end", files.Index, dictzip.substr(0, dictzip.size() - 40),
         "runs past the end"},
        {"no chunk table", files.Index, noTable, "no chunk table"},
        {"not gzip", files.Index, "dict text", "not a gzip file"},
        {"broken chunk", files.Index, shortTable, "is broken"},
        {"huge entry", "apple\tA\t" + DictdNumber(1ull << 40) + "\n", dictzip, "too long to show"},
        {"too many entries", ManyEntries("apple", 10001), dictzip, "too many to show"},
        {"beyond the text", "apple\t" + DictdNumber(1 << 20) + "\tB\n", dictzip, "beyond the end"},
    };
    for (const auto& c : cases) {
        TSandbox folder;
        folder.Write("test.index", c.Index);
        folder.Write("test.dict.dz", c.Dict);
        try {
            // Opening and lookup share the try block, since some faults show in the index and
            // others only when text is read; the case fails if neither step throws.
            const TDictdDatabase database(folder.Path() + "/test.index");
            database.Lookup("apple");
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EMeaningDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Fault), std::string::npos)
                << c.Name << ": " << e.what();
        }
    }
}

// With no test.dict.dz in the folder, the database has to take its text from test.dict, where
// offsets apply directly and no chunk table is needed.
TEST(DictdTest, ReadsAnUncompressedDict) {
    TSandbox folder;
    const TDictdFiles files = DictdFiles(Entries());
    folder.Write("test.index", files.Index);
    folder.Write("test.dict", files.Text);
    const TDictdDatabase database(folder.Path() + "/test.index");
    EXPECT_EQ(Brief(database.Lookup("zebra")),
              std::vector<std::string>{"zebra//zebra A striped horse."});
}

class MeaningsTest : public testing::Test {
  protected:
    TSandbox Folder;
    // Reads Folder, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    TMeaningFolders Folders{Folder.Path() + "/wordnet", Folder.Path() + "/dictd"};
    // Gives English two sources and German one. All of them lie in the same two folders, so the
    // language alone decides which are opened.
    void SetUp() override {
        WriteWordNet(Folder, "wordnet");
        const TDictdFiles english = DictdFiles({{"Retina", "Retina\n  The eye's screen.\n"}});
        WriteFileBytes(Folder.Root / "dictd/gcide.index", english.Index);
        WriteFileBytes(Folder.Root / "dictd/gcide.dict.dz", DictzipBytes(english.Text, 64));
        const TDictdFiles german = DictdFiles({{"abend", "Abend\n  evening\n"}});
        WriteFileBytes(Folder.Root / "dictd/freedict-deu-eng.index", german.Index);
        WriteFileBytes(Folder.Root / "dictd/freedict-deu-eng.dict.dz",
                       DictzipBytes(german.Text, 64));
    }
};

TEST_F(MeaningsTest, SourcesFollowTheLanguage) {
    // The order of the names is also that of the meanings: WordNet's come first, then the
    // database's.
    const TMeanings english("eng", Folders);
    EXPECT_EQ(english.SourceNames(), (std::vector<std::string>{"WordNet", "gcide"}));
    // The database lacks the plural and takes WordNet's base form.
    const TMeaningLookup retinas = english.Lookup("retinas");
    EXPECT_TRUE(retinas.Errors.empty());
    EXPECT_EQ(Brief(retinas.Meanings),
              (std::vector<std::string>{"retina/noun/the light-sensitive membrane",
                                        "Retina//Retina The eye's screen."}));

    // German uses neither WordNet nor gcide, so retina finds nothing here although both hold it.
    const TMeanings german("deu", Folders);
    EXPECT_EQ(german.SourceNames(), std::vector<std::string>{"freedict-deu-eng"});
    // The headword is the index's abend, while the gloss keeps the capital of the text.
    EXPECT_EQ(Brief(german.Lookup("Abend").Meanings),
              std::vector<std::string>{"abend//Abend evening"});
    EXPECT_TRUE(german.Lookup("retina").Meanings.empty());
}

// A folder that does not exist counts as a source not installed, not as an error: there are no
// sources, no open errors, and a lookup is still allowed and comes back empty.
TEST_F(MeaningsTest, MissingDataNamesThePackage) {
    const TMeanings nothing("eng", {Folder.Path() + "/none", Folder.Path() + "/none"});
    EXPECT_FALSE(nothing.HasSources());
    EXPECT_TRUE(nothing.OpenErrors().empty());
    EXPECT_TRUE(nothing.Lookup("retina").Meanings.empty());
    // These folders exist but hold no database for French, which must look the same as having no
    // folders.
    const TMeanings french("fra", Folders);
    EXPECT_FALSE(french.HasSources());
    // An empty code means that the language is unknown, which needs other words than Russian, a
    // known language without a package.
    const struct {
        const char* Language;
        const char* Text;
    } cases[] = {
        {"eng", "Meanings in English come with the Debian package wordnet-base or dict-gcide."},
        {"deu", "Meanings in German come with the Debian package dict-freedict-deu-eng."},
        {"fra", "Meanings in French come with the Debian package dict-freedict-fra-eng."},
        {"rus", "No Debian package provides meanings in Russian."},
        {"", "No Debian package is known to provide meanings in this dictionary's language."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MissingMeaningsText(c.Language), c.Text);
    }
}

TEST_F(MeaningsTest, ABrokenSourceLeavesTheOthers) {
    // The line lacks its third field, the length. It has to be written before TMeanings is built,
    // because the index is checked on opening; the error is then kept in OpenErrors instead of
    // being thrown.
    WriteFileBytes(Folder.Root / "dictd/gcide.index", "Retina\tA\n");
    const TMeanings english("eng", Folders);
    // Has to stop the test on failure, since the next line reads element 0.
    ASSERT_EQ(english.OpenErrors().size(), 1u);
    EXPECT_NE(english.OpenErrors()[0].find("gcide.index: line 1 is malformed"), std::string::npos);
    EXPECT_EQ(Brief(english.Lookup("retina").Meanings),
              std::vector<std::string>{"retina/noun/the light-sensitive membrane"});
}

// The code comes from a name of the form Dict_eng.txt or from a known word list name, with the
// folders before it ignored. The whole name has to match, so a further .bak gives no language.
TEST(DictionaryLanguageTest, FromTheFileName) {
    const struct {
        const char* Path;
        const char* Language;
    } cases[] = {
        {"/usr/lib/vortello/Dict_eng.txt", "eng"},
        {"Dict_deu.txt", "deu"},
        {"/usr/share/dict/ngerman", "deu"},
        {"/usr/share/dict/american-english", "eng"},
        {"/usr/share/dict/french", "fra"},
        {"my-list.txt", ""},
        {"Dict_eng.txt.bak", ""},
        {"-", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DictionaryLanguage(c.Path), c.Language) << c.Path;
    }
}

// The installed data, where it is there.
TEST(InstalledMeaningsTest, WordNetAndGcide) {
    // Default folders are the places used on a real system. Their contents vary between machines,
    // so missing data skips the test instead of failing it.
    const TMeaningFolders folders;
    if (!TWordNet::IsInstalled(folders.WordNet)) {
        GTEST_SKIP() << "wordnet-base is not installed";
    }
    const TWordNet wordNet(folders.WordNet);
    const struct {
        const char* Word;
        const char* Base;
        const char* PartOfSpeech;
    } cases[] = {
        {"retinas", "retina", "noun"},
        {"geese", "goose", "noun"},
        {"ran", "run", "verb"},
        {"ice cream", "ice cream", "noun"},
    };
    for (const auto& c : cases) {
        const std::vector<TMeaning> meanings = wordNet.Lookup(c.Word);
        ASSERT_FALSE(meanings.empty()) << c.Word;
        // Real data can hold more senses and other glosses, so one meaning with the right base and
        // part of speech and some gloss is enough.
        const bool found = std::any_of(meanings.begin(), meanings.end(), [&](const TMeaning& m) {
            return m.Headword == c.Base && m.PartOfSpeech == c.PartOfSpeech && !m.Gloss.empty();
        });
        EXPECT_TRUE(found) << c.Word;
    }
    EXPECT_TRUE(wordNet.Lookup("xyzzyq").empty());

    const std::string gcide = folders.Dictd + "/gcide.index";
    if (!fs::exists(gcide)) {
        // Marks the whole test as skipped, though a failure in the WordNet part above still counts
        // as one.
        GTEST_SKIP() << "dict-gcide is not installed";
    }
    const TDictdDatabase database(gcide);
    // dictd's own order, searched by halves rather than line by line.
    EXPECT_EQ(database.Order(), TDictdOrder::Folded);
    // The first and last headwords after the database's own entries.
    const std::string index = ReadFileBytes(gcide);
    std::string first;
    // Goes line by line, taking the text before the tab, until a headword does not start with 00-.
    // The index must hold such a headword for the walk to end.
    for (std::size_t pos = 0; first.empty() || first.compare(0, 3, "00-") == 0;) {
        first = index.substr(pos, index.find('\t', pos) - pos);
        pos = index.find('\n', pos) + 1;
    }
    // The search starts at size - 2 to step over the newline that ends the file. In "a\nb\n", of
    // size 4, it finds the newline at 1, so the last line starts at 2.
    const std::size_t lastStart = index.rfind('\n', index.size() - 2) + 1;
    const std::string last = index.substr(lastStart, index.find('\t', lastStart) - lastStart);
    // The first and last lines are the ones a search by halves loses when its bounds are off by
    // one.
    for (const std::string& word : {first, last, std::string("retina")}) {
        EXPECT_FALSE(database.Lookup(word).empty()) << word;
    }
}

} // namespace
