/*
 * Pins down the ini reader in three stages: how text splits into sections, keys and line numbers,
 * how an ID text becomes a 32-bit integer, and what comes back from disk. The first two run on
 * strings in memory, mostly as table rows fed to parameterized tests. The disk tests build their
 * files in a fresh sandbox and separate paths with nothing to read, which give empty text, from
 * files that exist but fail, which raise EFOpenError with the full path and a reason.
 */
#include "Unit_Data/Unit_IniFiles.h"

#include "support/NamedCase.h"
#include "support/Sandbox.h"
#include "support/SkipIfRoot.h"

#include <climits>
#include <sys/stat.h>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// ---- reading rules ------------------------------------------------------

struct TSectionCase : TNamedCase {
    // A std::string rather than a char pointer, because one row holds a zero byte in the middle:
    // its 13 bytes include "b=2" after the zero, and that key must not come back.
    std::string Text;
    const char* Section;
    TIniValues Want;
};
// Want lists the pairs in file order, duplicates included. LF CR counts as two line ends, so
// "c=3\n\rd=4" has an empty line between the keys. A byte order mark is part of the first line:
// before "[S]" it keeps the line from being a section header, before a comment it costs nothing.
const TSectionCase SectionCases[] = {
    {"Plain", "[S]\na=1\nb=2\n", "S", {{"a", "1"}, {"b", "2"}}},
    {"EmptyText", "", "S", {}},
    {"MissingSection", "[T]\na=1\n", "S", {}},
    {"CrLfCrAndLfEndLines",
     "[S]\r\na=1\rb=2\nc=3\n\rd=4",
     "S",
     {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
    {"StripsEveryByteUpTo32", "[S]\n\t \x01 a \x1f= \x02 1 \t\n", "S", {{"a", "1"}}},
    {"KeepsBytesAbove127", "[S]\n\xA0k=v\xA0\n", "S", {{"\xA0k", "v\xA0"}}},
    {"SemicolonOnlyAtStartIsAComment", "[S]\n;a=1\n  ;b=2\nc=3;x\n", "S", {{"c", "3;x"}}},
    {"HashIsOrdinaryText", "[S]\n#a=1\nb=#2\n", "S", {{"#a", "1"}, {"b", "#2"}}},
    {"LinesBeforeFirstSectionIgnored", "a=0\n[S]\nb=1\n", "S", {{"b", "1"}}},
    {"SectionNameStrippedAndCaseInsensitive", "[  sEcTiOn \t]\na=1\n", "Section", {{"a", "1"}}},
    {"LastDuplicateSectionWinsUnmerged", "[S]\na=1\n[T]\nx=9\n[s]\nb=2\n", "S", {{"b", "2"}}},
    {"LineWithoutEqualsIsNotAKey", "[S]\njust text\na=1\n", "S", {{"a", "1"}}},
    {"KeyBeforeFirstEqualsBothStripped",
     "[S]\n Words1 = There are = yes \n",
     "S",
     {{"Words1", "There are = yes"}}},
    {"EmptyKeyAndEmptyValue", "[S]\n=v\nk=\n", "S", {{"", "v"}, {"k", ""}}},
    {"QuotesAndBackslashesStay", "[S]\na=\"x\\n\"\n", "S", {{"a", "\"x\\n\""}}},
    {"DuplicateKeysAllListedInOrder", "[S]\na=1\na=2\n", "S", {{"a", "1"}, {"a", "2"}}},
    {"BracketedKeyIsNotASection", "[S]\n[x]=y\n", "S", {{"[x]", "y"}}},
    {"LoneBracketIsNotASection", "[S]\n[\na=1\n", "S", {{"a", "1"}}},
    {"ZeroByteEndsTheText", std::string("[S]\na=1\0\nb=2\n", 13), "S", {{"a", "1"}}},
    {"ByteOrderMarkStaysInFirstLine", "\xEF\xBB\xBF[S]\na=1\n", "S", {}},
    {"ByteOrderMarkBeforeAnotherLine", "\xEF\xBB\xBF;comment\n[S]\na=1\n", "S", {{"a", "1"}}},
    {"NextSectionEndsTheFirst", "[S]\na=1\n[T]\nb=2\n", "S", {{"a", "1"}}},
    {"EmptySectionName", "[]\na=1\n", "", {{"a", "1"}}},
};

class IniSectionTest : public ::testing::TestWithParam<TSectionCase> {};

TEST_P(IniSectionTest, ReadSectionValues) {
    const TSectionCase& c = GetParam();
    EXPECT_EQ(TIniFile(c.Text).ReadSectionValues(c.Section), c.Want);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniSectionTest, ::testing::ValuesIn(SectionCases), TCaseNames());

// The same key stands twice in different case. ReadLast must give 7 and FindFirstValue 1, so the
// two lookups cannot be swapped for one another where a file has duplicates.
TEST(IniFileTest, ReadLastTakesTheLastOccurrenceAndFirstValueTheFirst) {
    TIniFile file("[LangOptions]\nLanguageID=1\nlanguageid=7\nOther=x\n");
    EXPECT_EQ(file.ReadLast("langoptions", "LanguageID"), std::optional<std::string>("7"));
    EXPECT_EQ(file.ReadLast("LangOptions", "LanguageName"), std::nullopt);
    EXPECT_EQ(FindFirstValue(file.ReadSectionValues("LangOptions"), "LANGUAGEID"),
              std::optional<std::string>("1"));
}

TEST(IniFileTest, CopiesStayValid) {
    // The original is destroyed when the lambda returns, so a copy that still pointed into the
    // original's text would read freed memory in the lookup below.
    TIniFile copy = [] {
        TIniFile original("[Section name longer than sixteen bytes]\na=1\n");
        return TIniFile(original);
    }();
    EXPECT_EQ(copy.ReadSectionValues("SECTION NAME LONGER THAN SIXTEEN BYTES"),
              (TIniValues{{"a", "1"}}));
}

// Line numbers count every line end as the reader sees it (CR, LF, CR LF;
// LF CR is two), blank lines and lines before the section included, and
// agree with IniLineAt for any byte of the line.
TEST(IniFileTest, EntriesCarryTheirLineNumbers) {
    const std::string text =
        "; head\r\n\r\n[T]\nx=0\n[S]\ra=1\n\n b = 2 \n\rc=3\r\n;d=4\nno equals\ne=5";
    const std::vector<std::tuple<std::string, std::string, std::size_t>> want = {
        {"a", "1", 6}, {"b", "2", 8}, {"c", "3", 10}, {"e", "5", 13}};
    std::vector<std::tuple<std::string, std::string, std::size_t>> got;
    for (const TIniEntry& entry : TIniFile(text).ReadSectionEntries("s")) {
        got.emplace_back(entry.Key, entry.Value, entry.Line);
    }
    EXPECT_EQ(got, want);
    // The second argument caps the number of entries, so reading stops after a and b although c
    // and e follow.
    const std::vector<TIniEntry> firstTwo = TIniFile(text).ReadSectionEntries("S", 2);
    ASSERT_EQ(firstTwo.size(), 2u);
    EXPECT_EQ(firstTwo[1].Key, "b");
    EXPECT_EQ(firstTwo[1].Line, 8u);
    for (const auto& [key, value, line] : want) {
        // The key b is written with a blank before its equals sign, so it needs its own search
        // text.
        const std::size_t at = text.find(key + (key == "b" ? " =" : "="));
        EXPECT_EQ(IniLineAt(text, at), line) << key;
        EXPECT_EQ(IniLineAt(text, at + 2), line) << key;
    }
}

// ---- LanguageID integers ---------------------------------------------------

struct TIntCase {
    const char* Text;
    std::int32_t Want;
};
void PrintTo(const TIntCase& c, std::ostream* os) {
    *os << '"' << c.Text << '"';
}

// Decimal text outside the 32-bit range gives the default, while hex is taken as a bit pattern:
// $FFFFFFFF is -1. Hex allows at most eight digits, leading zeros counted, so $00000001 is 1 but
// $000000001 is bad text.
const TIntCase IntCases[] = {
    {"1", 1},
    {"+7", 7},
    {"-7", -7},
    {"007", 7},
    {"2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"2147483648", 0},
    {"-2147483649", 0},
    {"99999999999999999999", 0},
    {"$1F", 31},
    {"x1f", 31},
    {"X1F", 31},
    {"0x1F", 31},
    {"0X1f", 31},
    {"-$1", -1},
    {"+$10", 16},
    {"$FFFFFFFF", -1},
    {"$80000000", INT32_MIN},
    {"-$80000000", INT32_MIN},
    {"$00000001", 1},
    {"$000000001", 0},
    {"0x000000001", 0},
    {"", 0},
    {"-", 0},
    {"$", 0},
    {"0x", 0},
    {"1 2", 0},
    {"1.5", 0},
    {"abc", 0},
    {"$-1", 0},
    {"0x-1", 0},
    {"--1", 0},
    {"1e3", 0},
    {"$G", 0},
};

class IniIntegerTest : public ::testing::TestWithParam<TIntCase> {};

TEST_P(IniIntegerTest, StrToIntDef) {
    EXPECT_EQ(StrToIntDef(GetParam().Text, 0), GetParam().Want) << '"' << GetParam().Text << '"';
}

INSTANTIATE_TEST_SUITE_P(LanguageID, IniIntegerTest, ::testing::ValuesIn(IntCases));

TEST(IniIntegerTest, DefaultComesBackForBadText) {
    // The table uses 0 as its default, which a parser returning a fixed 0 would also satisfy; 42
    // shows that the argument itself comes back.
    EXPECT_EQ(StrToIntDef("nope", 42), 42);
}

// ---- files ------------------------------------------------------------------

class IniFileOnDiskTest : public ::testing::Test {
  protected:
    TSandbox Sandbox;
};

TEST_F(IniFileOnDiskTest, NothingToReadGivesEmptyText) {
    fs::create_directories(Sandbox.Root / "folder.ini");
    // Opening a FIFO for reading normally waits for a writer, so a reader that did not guard
    // against it would hang here instead of failing.
    ASSERT_EQ(::mkfifo((Sandbox.Root / "fifo.ini").c_str(), 0600), 0);
    fs::create_symlink(Sandbox.Root / "nowhere", Sandbox.Root / "dangling.ini");
    for (const fs::path& p : {fs::path(), Sandbox.Root / "missing.ini", Sandbox.Root / "folder.ini",
                              Sandbox.Root / "fifo.ini", Sandbox.Root / "dangling.ini",
                              Sandbox.Root / "missing/dir/x.ini"}) {
        EXPECT_EQ(ReadIniFileText(p.string()), "") << p;
    }
}

TEST_F(IniFileOnDiskTest, ReadsBytesAsTheyAre) {
    std::string bytes = "[S]\r\nk=\xC3\xA4\xFF\x80\r\n";
    bytes += std::string(1 << 20, 'x') + "\n"; // a line of a megabyte
    WriteFileBytes(Sandbox.Root / "a.ini", bytes);
    EXPECT_EQ(ReadIniFileText((Sandbox.Root / "a.ini").string()), bytes);
}

TEST_F(IniFileOnDiskTest, TooLargeFileRaisesWithFullPath) {
    const fs::path p = Sandbox.Root / "huge.ini";
    // One byte over the limit, the smallest size that must be refused.
    WriteFileBytes(p, std::string(MaxIniFileSize + 1, 'a'));
    try {
        ReadIniFileText(p.string());
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + p.string() + "\". File too large");
    }
}

TEST_F(IniFileOnDiskTest, RelativePathIsReportedInFull) {
    WriteFileBytes(Sandbox.Root / "huge.ini", std::string(MaxIniFileSize + 1, 'a'));
    const fs::path before = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the check, and
    // the message is kept in a variable until then.
    fs::current_path(Sandbox.Root);
    std::string message;
    try {
        ReadIniFileText("huge.ini");
    } catch (const EFOpenError& e) {
        message = e.what();
    }
    fs::current_path(before);
    // The system reports the working directory with symbolic links resolved, so the expected path
    // is made canonical too, in case the sandbox lies behind a link.
    EXPECT_EQ(message, "Cannot open file \"" + fs::canonical(Sandbox.Root).string() +
                           "/huge.ini\". File too large");
}

// A plain file that opens but cannot be read, for root too: this process's
// memory file, whose first page is never mapped.
TEST_F(IniFileOnDiskTest, FailedReadRaisesWithTheSystemsReason) {
    if (!fs::is_regular_file("/proc/self/mem")) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    const fs::path p = Sandbox.Root / "memory.ini";
    // The message must name the link that was asked for, not the file it leads to.
    fs::create_symlink("/proc/self/mem", p);
    try {
        ReadIniFileText(p.string());
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + p.string() + "\". Input/output error");
    }
}

TEST_F(IniFileOnDiskTest, UnreadableFileRaisesWithTheSystemsReason) {
    SKIP_IF_ROOT();
    const fs::path p = Sandbox.Root / "locked.ini";
    WriteFileBytes(p, "[S]\na=1\n");
    fs::permissions(p, fs::perms::none);
    try {
        // Goes through Load rather than ReadIniFileText, which shows that Load lets the error pass
        // unchanged.
        TIniFile::Load(p.string());
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + p.string() + "\". Permission denied");
    }
}

} // namespace
