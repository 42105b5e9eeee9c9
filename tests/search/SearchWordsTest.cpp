/*
 * Runs SearchWords over small dictionary files and compares what a recording host saw with the
 * expected outcome. Each file-based test writes its dictionary into a sandbox folder, gives the
 * host the source word and passes the path and host to the search. The host then holds the hits in
 * Results, the counts shown in Counts and the order of its calls in Events. A test of stopping
 * sets OnPump before the search, since that callback is its only way to act while the scan runs.
 * Open and read failures are told apart by whether Events is empty when the error arrives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "search/SearchWords.h"
#include "search/scan/InOutError.h"
#include "support/NamedCase.h"
#include "support/RecordingHost.h"
#include "support/Sandbox.h"

namespace {

using Words = std::vector<std::string>;

struct TLineCase : TNamedCase {
    std::string File;
    std::string Source;
    Words Hits;
};

// The length is passed because a string built from a plain literal would end at its first zero
// byte: "b\0a" would shrink to "b".
std::string Bytes(const char* s, std::size_t n) {
    return std::string(s, n);
}

class LineRulesTest : public testing::TestWithParam<TLineCase> {};

TEST_P(LineRulesTest, HitsInDictionaryOrder) {
    const TLineCase& c = GetParam();
    TSandbox folder;
    const std::string path = folder.Write("dict.txt", c.File);
    TRecordingHost host(c.Source);
    SearchWords(path, host);
    EXPECT_EQ(host.Results, c.Hits);
    // Only the megabyte lines are long enough for a report before the end.
    ASSERT_FALSE(host.Counts.empty());
    // Calling back() on an empty vector is undefined, so the check before this one is an ASSERT,
    // which ends the test instead of going on.
    EXPECT_EQ(host.Counts.back(), static_cast<std::int64_t>(c.Hits.size()));
    // These small files also stay far below 1000 lines, so neither bytes nor lines trigger an
    // early report and the final count is the only one.
    if (c.File.size() < SearchReportBytes) {
        EXPECT_EQ(host.Counts.size(), 1u);
    }
}

const std::string MegaLine(3 << 20, 'x');

// A hit may use each byte no more often than the source has it. "listen" has one n, so "tennis"
// fails; "aab" has one b, so "bb" fails while both "ab" lines stay. The megabyte pair differs by a
// single x: the source holds exactly 3 << 20 of them, so the longer line must fail at its last
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRulesTest,
    testing::Values(
        TLineCase{
            "LineFeeds", "silent\ntinsel\ntennis\nlens\n", "listen", {"silent", "tinsel", "lens"}},
        TLineCase{"CarriageReturnLineFeeds",
                  "silent\r\ntinsel\r\ntennis\r\nlens\r\n",
                  "listen",
                  {"silent", "tinsel", "lens"}},
        TLineCase{"LastLineWithoutBreak", "in\nlens", "listen", {"in", "lens"}},
        TLineCase{"LoneCarriageReturnIsDropped", "le\rns\nin\r", "listen", {"lens", "in"}},
        TLineCase{"CtrlZAtLineStartEndsTheFile", "in\n\x1alens\nsilent\n", "listen", {"in"}},
        TLineCase{"CtrlZAfterCarriageReturnStillAtLineStart",
                  "in\n\r\x1alens\nsilent\n",
                  "listen",
                  {"in"}},
        TLineCase{"CtrlZInsideALineEndsItsText",
                  "in\x1azzz\nsil\x1a\nzz\x1ain\nlens\n",
                  "listen",
                  {"in", "sil", "lens"}},
        TLineCase{"CtrlZAsLastLine", "in\n\x1a", "listen", {"in"}},
        TLineCase{"EmptyLinesAreNeverHits", "\n\n\r\nin\n\n", "listen", {"in"}},
        TLineCase{"EmptyFile", "", "listen", {}},
        TLineCase{"DuplicatesStay", "a\nab\nab\nba\nbb\n\n", "aab", {"a", "ab", "ab", "ba"}},
        TLineCase{"CaseSensitive", "eat\naeT\nTea\nTEA\n", "Tea", {"aeT", "Tea"}},
        TLineCase{"TrailingSpaceIsALetter", "eat \neat\n", "eat", {"eat"}},
        TLineCase{"SpaceInSource", "eat \neat\n", "tea ", {"eat ", "eat"}},
        TLineCase{
            "BytesAbove127", "\xe9\xe9t\n\xe9\xe9\xe9\nt\xc3\xa9\n", "\xe9t\xe9", {"\xe9\xe9t"}},
        TLineCase{"ZeroBytesKept",
                  Bytes("b\0a\na\0\0\nab\n", 11),
                  Bytes("a\0b", 3),
                  {Bytes("b\0a", 3), "ab"}},
        TLineCase{"EmptySourceFindsNothing", "a\nb\n", "", {}},
        TLineCase{"MegabyteLineTestedWhole",
                  MegaLine + "\nx\n" + MegaLine + "x\n",
                  MegaLine + "y",
                  {MegaLine, "x"}},
        TLineCase{"MegabyteLineOfJunkSkipped", MegaLine + "q\nin\n", "listen", {"in"}}),
    TCaseNames());

std::string RepeatLines(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += line + "\n";
    }
    return s;
}

struct TReportCase : TNamedCase {
    int Lines;
    std::vector<std::string> Events;
};

class ReportTest : public testing::TestWithParam<TReportCase> {};

TEST_P(ReportTest, ReportsEveryThousandLinesAndAtTheEnd) {
    const TReportCase& c = GetParam();
    TSandbox folder;
    // Every other line is a hit.
    std::string file;
    for (int i = 0; i < c.Lines; ++i) {
        file += i % 2 ? "in\n" : "zz\n";
    }
    const std::string path = folder.Write("dict.txt", file);
    TRecordingHost host("listen");
    SearchWords(path, host);
    EXPECT_EQ(host.Events, c.Events);
}

// A report is a count followed by a pump, while the closing count has no pump. With exactly 1000
// lines both happen, so "count 500" appears twice; 2500 lines give reports at 500 and 1000 hits,
// then the closing 1250.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTest,
    testing::Values(
        TReportCase{"Empty", 0, {"clear", "read", "count 0"}},
        TReportCase{"BelowOneReport", 999, {"clear", "read", "count 499"}},
        TReportCase{"ExactlyOneReport", 1000, {"clear", "read", "count 500", "pump", "count 500"}},
        TReportCase{"TwoAndAHalf",
                    2500,
                    {"clear", "read", "count 500", "pump", "count 1000", "pump", "count 1250"}}),
    TCaseNames());

TEST(SearchWordsTest, StopDuringAReportEndsTheScanBeforeTheNextLine) {
    TSandbox folder;
    const std::string path = folder.Write("dict.txt", RepeatLines("in", 5000));
    TRecordingHost host("listen");
    // The flag is raised only inside the first report, after 1000 lines, so exactly 1000 of the
    // 5000 hits are listed and the closing count is still shown.
    host.OnPump = [&host] { host.Stop = true; };
    SearchWords(path, host);
    EXPECT_EQ(host.Results, std::vector<std::string>(1000, "in"));
    EXPECT_EQ(host.Events,
              (std::vector<std::string>{"clear", "read", "count 1000", "pump", "count 1000"}));
}

// A file of few, huge lines still reports (and runs the host's events) as
// its bytes go by, inside a line too; the count stays the count of hits.
TEST(SearchWordsTest, ReportsWithinHugeLines) {
    TSandbox folder;
    const std::string huge(3 * SearchReportBytes, 'z');
    const std::string path = folder.Write("dict.txt", "in\n" + huge + "\nnil\n" + huge + "\n");
    TRecordingHost host("listen");
    SearchWords(path, host);
    EXPECT_EQ(host.Results, (std::vector<std::string>{"in", "nil"}));
    const auto pumps = std::count(host.Events.begin(), host.Events.end(), "pump");
    // The two huge lines hold six times SearchReportBytes and the rest adds 9 bytes, so six
    // intervals fit. The lower bound allows one report fewer, which leaves the exact byte of each
    // report open. Four lines are too few for a report by line count.
    EXPECT_GE(pumps, 5);
    EXPECT_LE(pumps, 6);
    // Every report shows the hits so far: 1 until "nil" was read, then 2.
    for (std::size_t i = 0; i + 1 < host.Counts.size(); ++i) {
        EXPECT_LE(host.Counts[i], host.Counts[i + 1]);
        EXPECT_GE(host.Counts[i], 1);
    }
    EXPECT_EQ(host.Counts.back(), 2);
}

// Stop clicked during a report inside one huge line ends the scan there: the
// rest of the file is not read.
TEST(SearchWordsTest, StopInsideAHugeLine) {
    TSandbox folder;
    const std::string huge(4 * SearchReportBytes, 'z');
    // The second "in" is the probe: it would be a hit, so its absence from Results shows that the
    // scan never got past the huge line.
    const std::string path = folder.Write("dict.txt", "in\n" + huge + "\nin\n");
    TRecordingHost host("listen");
    host.OnPump = [&host] { host.Stop = true; };
    SearchWords(path, host);
    EXPECT_EQ(host.Results, std::vector<std::string>{"in"});
    EXPECT_EQ(host.Events,
              (std::vector<std::string>{"clear", "read", "count 1", "pump", "count 1"}));
}

// RelativePath is appended to the folder's path as it stands, so it brings its own slash, and an
// empty one names the folder itself.
struct TOpenFailureCase : TNamedCase {
    std::string RelativePath; // inside a scratch folder
    int Code;
    std::string Text;
};

class OpenFailureTest : public testing::TestWithParam<TOpenFailureCase> {};

TEST_P(OpenFailureTest, RaisesWithoutTouchingTheHost) {
    const TOpenFailureCase& c = GetParam();
    TSandbox folder;
    // This file must exist for the case that uses it as a folder; the missing-file cases name
    // other paths.
    folder.Write("file.txt", "in\n");
    TRecordingHost host("listen");
    try {
        SearchWords(folder.Path() + c.RelativePath, host);
        // FAIL returns from the test at once, so the check of Events below runs only after the
        // expected error was caught.
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, c.Code);
        EXPECT_EQ(std::string(e.what()), c.Text);
    }
    // The list is not cleared, the count not shown.
    EXPECT_TRUE(host.Events.empty());
}

// The first page of the process's own memory opens but cannot be read (EIO,
// the system's 5, which is not the table's 5).
TEST(SearchWordsTest, ReadFailureRaisesTheSystemsNumber) {
    TRecordingHost host("listen");
    try {
        SearchWords("/proc/self/mem", host);
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, EIO);
        EXPECT_EQ(std::string(e.what()), "I/O error 5");
    }
    // The open succeeded, so the list was cleared and reading announced before the error; no
    // closing count follows a failed read.
    EXPECT_EQ(host.Events, (std::vector<std::string>{"clear", "read"}));
}

// Linux reports ENOENT for a missing file and a missing folder alike, yet the expected codes
// differ, 2 and 3. It also lets a folder be opened for reading and fails with EISDIR, 21, only at
// the read, so these cases require that a folder is refused before the host is called.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureTest,
    testing::Values(
        TOpenFailureCase{"MissingFile", "/nothing.txt", 2, "File not found"},
        TOpenFailureCase{"MissingFolder", "/nowhere/nothing.txt", 3, "Invalid filename"},
        TOpenFailureCase{"FileUsedAsFolder", "/file.txt/nothing.txt", 3, "Invalid filename"},
        TOpenFailureCase{"Folder", "", 21, "I/O error 21"},
        TOpenFailureCase{"FolderWithSlash", "/", 21, "I/O error 21"}),
    TCaseNames());

} // namespace
