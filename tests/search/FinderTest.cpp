// vortello-find as a user runs it: arguments, output bytes, exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Version.h"
#include "support/PlainModel.h"
#include "support/Sandbox.h"

namespace {

struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs vortello-find with the given arguments and standard input; standard
// output goes to outPath (a scratch file unless given).
// addressSpace, when set, limits the finder's address space (bytes), with
// one malloc arena so that the limit does not depend on the number of cores.
TRun RunFinder(const std::vector<std::string>& args, const std::string& input = "",
               const std::string& outPath = "", rlim_t addressSpace = 0) {
    TSandbox folder;
    const std::string in = folder.Write("stdin", input);
    const std::string out = outPath.empty() ? folder.Path() + "/stdout" : outPath;
    const std::string err = folder.Path() + "/stderr";
    std::vector<char*> argv;
    std::string program = VORTELLO_FIND;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int i = ::open(in.c_str(), O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (i < 0 || o < 0 || e < 0)
            ::_exit(127);
        ::dup2(i, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // A finder that hangs is killed and the test fails instead of waiting.
        ::alarm(120);
        if (addressSpace != 0) {
            const rlimit limit{addressSpace, addressSpace};
            ::setenv("MALLOC_ARENA_MAX", "1", 1);
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    TRun run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (outPath.empty())
        run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

class FinderTest : public testing::Test {
  protected:
    TSandbox folder;
    static constexpr char kDict[] = "tinsel\nzebra\nsilent\r\nlens\nin\0s\n\nsilent\nenlists";
    const std::string dict = folder.Write("dict.txt", std::string(kDict, sizeof kDict - 1));
};

TEST_F(FinderTest, OutputsAndExitStatus) {
    const std::string missing = folder.Path() + "/missing.txt";
    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"listen", dict}, "", 0, "tinsel\nsilent\nlens\nsilent\n", ""},
        {{"--count", "listen", dict}, "", 0, "4\n", ""},
        {{"--sort", "listen", dict}, "", 0, "lens\nsilent\nsilent\ntinsel\n", ""},
        {{"--sort", "--count", "listen", dict}, "", 0, "4\n", ""},
        {{"ins", "-"}, std::string("in\0s\nsin\n", 9), 0, "sin\n", ""},
        {{"qqq", dict}, "", 1, "", ""},
        {{"--count", "qqq", dict}, "", 1, "0\n", ""},
        {{"listen", "-"}, "zebra\r\nlisten\ntennis", 0, "listen\n", ""},
        {{"--", "-ab", "-"}, "ab\nb-a\n--a\n-a\n", 0, "ab\nb-a\n-a\n", ""},
        {{"listen", missing}, "", 2, "", "vortello-find: File not found: " + missing + "\n"},
        {{"listen", folder.Path()},
         "",
         2,
         "",
         "vortello-find: I/O error 21: " + folder.Path() + "\n"},
        // Reading the first page of its own memory fails with EIO, which is 5.
        {{"listen", "/proc/self/mem"}, "", 2, "", "vortello-find: I/O error 5: /proc/self/mem\n"},
        {{"--version"}, "", 0, "vortello-find " VORTELLO_VERSION "\n", ""},
    };
    for (const auto& c : cases) {
        const TRun run = RunFinder(c.args, c.input);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
    }
}

TEST_F(FinderTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--frobnicate", "listen", dict}, {"listen", dict, "extra"}};
    for (const auto& args : cases) {
        const TRun run = RunFinder(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Usage: vortello-find"), std::string::npos);
    }
    const TRun help = RunFinder({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: vortello-find [options] WORD [DICTIONARY]\n", 0), 0u);
}

TEST_F(FinderTest, WordModes) {
    const std::string words =
        folder.Write("words.txt", "listen\ntinsels\nglisten\nglistens\nSilent\nStra\xc3\x9f"
                                  "e\nSTRASSE\nenlist\r\nlist\n");
    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
    } cases[] = {
        {{"--blanks", "1", "listen", words},
         "",
         0,
         "listen\ntinsels\nglisten\nSilent\nenlist\nlist\n"},
        {{"--blanks=1", "--exact", "listen", words}, "", 0, "tinsels\nglisten\n"},
        {{"--blanks", "1", "--sort=length", "listen", words},
         "",
         0,
         "glisten\ntinsels\nSilent\nenlist\nlisten\nlist\n"},
        {{"--count", "--blanks", "2", "--min", "7", "listen", words}, "", 0, "3\n"},
        {{"--max", "4", "--ignore-case", "listen", words}, "", 0, "list\n"},
        {{"--ignore-case", "--exact", "LISTEN", words}, "", 0, "listen\nSilent\nenlist\n"},
        {{"--pattern", "?i*", "--sort", "listen", words}, "", 0, "list\nlisten\n"},
        {{"--chars", "--ignore-case", "--count", "strasse", words}, "", 0, "1\n"},
        {{"--chars", "--ignore-case",
          "STRA\xc3\x9f"
          "E",
          words},
         "",
         0,
         "Stra\xc3\x9f"
         "e\n"},
        {{"--max", "2", "--chars", "\xc3\xa9t\xc3\xa9", "-"},
         "t\xc3\xa9\n\xc3\xa9\xc3\xa9\n\xc3\xa9t\xc3\xa9\n",
         0,
         "t\xc3\xa9\n\xc3\xa9\xc3\xa9\n"},
        {{"--max", "3", "\xc3\xa9t\xc3\xa9", "-"},
         "t\xc3\xa9\n\xc3\xa9\xc3\xa9\n\xc3\xa9t\xc3\xa9\n",
         0,
         "t\xc3\xa9\n"},
        {{"--exact", "qq", words}, "", 1, ""},
    };
    for (const auto& c : cases) {
        const TRun run = RunFinder(c.args, c.input);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what << run.err;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, "") << what;
    }
    const std::vector<std::vector<std::string>> usageErrors = {
        {"--blanks", "256", "listen", words},  {"--blanks", "-1", "listen", words},
        {"--blanks", "x", "listen", words},    {"--blanks"},
        {"--min", "", "listen", words},        {"--min", "5", "--max", "3", "listen", words},
        {"--pattern", "[ab", "listen", words}, {"--pattern", "ab\\", "listen", words},
        {"--sort=size", "listen", words},
    };
    for (const auto& args : usageErrors) {
        const TRun run = RunFinder(args);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("vortello-find: ", 0), 0u) << run.err;
    }
}

TEST_F(FinderTest, FailedWriteIsAnError) {
    // /dev/full fails with ENOSPC; the process's own memory takes no byte at
    // its first page, without an error.
    for (const char* output : {"/dev/full", "/proc/self/mem"}) {
        const TRun run = RunFinder({"listen", dict}, "", output);
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_EQ(run.err, "vortello-find: Disk full: standard output\n") << output;
    }
}

// Memory stays a few megabytes whatever the lengths of the lines and the
// size of the file; the files are sparse, so they take no room on the disk.
TEST_F(FinderTest, MemoryDoesNotGrowWithLinesOrFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#endif
#endif
    const struct {
        const char* what;
        std::string head;
        off_t size;
    } cases[] = {
        // One line of 256 MiB of zero bytes.
        {"long line", "", off_t{256} << 20},
        // 8 TiB whose first line is a Ctrl-Z: millions of segments, of which
        // only the first is scanned.
        {"huge file", "ab\n\x1a", off_t{8} << 40},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Write("sparse.txt", c.head);
        if (::truncate(path.c_str(), c.size) != 0) {
            std::printf("skipped %s: the file system takes no file of %lld bytes\n", c.what,
                        static_cast<long long>(c.size));
            continue;
        }
        const TRun run = RunFinder({"ab", path}, "", "", rlim_t{150} << 20);
        EXPECT_EQ(run.status, c.head.empty() ? 1 : 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.out, c.head.empty() ? "" : "ab\n") << c.what;
        ::unlink(path.c_str());
    }
}

TEST_F(FinderTest, DefaultDictionaryIsTheEnglishListBesideTheProgram) {
    const TRun run = RunFinder({"listen"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> words;
    std::istringstream lines(run.out);
    for (std::string w; std::getline(lines, w);) {
        EXPECT_TRUE(plain::CanBuild("listen", w)) << w;
        words.push_back(w);
    }
    for (const char* expected : {"enlist", "inlets", "listen", "silent", "tinsel"})
        EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
    // Possessive forms are left out of the list.
    const std::string dictText = ReadAll(std::string(VORTELLO_DICT));
    EXPECT_EQ(dictText.find("'s\n"), std::string::npos);
    EXPECT_NE(dictText.find("\nsilent\n"), std::string::npos);
}

TEST_F(FinderTest, NoProgressLineWhenStandardErrorIsAFile) {
    // Large enough that a terminal would get the progress line.
    std::string big;
    while (big.size() < (40u << 20))
        big += "zebra\nsilent\n";
    const std::string path = folder.Write("big.txt", big);
    const TRun run = RunFinder({"--count", "listen", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::to_string(big.size() / 13) + "\n");
    EXPECT_EQ(run.err, "");
}

// From 16 MiB on the file is scanned in segments on several threads; the
// output must not show it, in dictionary order or sorted.
TEST_F(FinderTest, SplitScanPrintsWhatOneScanWould) {
    const std::vector<std::string> cycle = {"tinsel", "zebra", "silent", "lens", "listen", "nest"};
    const std::vector<std::string> sortedHits = {"lens", "listen", "nest", "silent", "tinsel"};
    std::string one;
    std::string hitsOfOne;
    for (const std::string& w : cycle) {
        one += w + "\n";
        if (w != "zebra")
            hitsOfOne += w + "\n";
    }
    const std::size_t repeats = (17u << 20) / one.size() + 1;
    std::string big;
    std::string expected;
    big.reserve(repeats * one.size());
    for (std::size_t i = 0; i < repeats; ++i) {
        big += one;
        expected += hitsOfOne;
    }
    std::string expectedSorted;
    for (const std::string& w : sortedHits)
        for (std::size_t i = 0; i < repeats; ++i)
            expectedSorted += w + "\n";
    const std::string path = folder.Write("big.txt", big);

    const TRun plainRun = RunFinder({"listen", path});
    EXPECT_EQ(plainRun.status, 0) << plainRun.err;
    EXPECT_TRUE(plainRun.out == expected) << "output differs from the dictionary's order";
    // Read from standard input, on one thread straight into the output buffer.
    const TRun pipedRun = RunFinder({"listen", "-"}, big);
    EXPECT_EQ(pipedRun.status, 0) << pipedRun.err;
    EXPECT_TRUE(pipedRun.out == expected) << "output from standard input differs";
    const TRun sortedRun = RunFinder({"--sort", "listen", path});
    EXPECT_EQ(sortedRun.status, 0) << sortedRun.err;
    EXPECT_TRUE(sortedRun.out == expectedSorted) << "sorted output differs";

    // With a mode, as a scan of the model would.
    std::string expectedBlanks;
    for (std::size_t i = 0; i < repeats; ++i)
        expectedBlanks += "zebra\n";
    const TRun blanksRun = RunFinder({"--blanks", "2", "--exact", "zeal", path});
    EXPECT_EQ(blanksRun.status, 1) << blanksRun.err;
    const TRun modeRun = RunFinder({"--blanks", "2", "--pattern", "*b??", "zea", path});
    EXPECT_EQ(modeRun.status, 0) << modeRun.err;
    EXPECT_TRUE(modeRun.out == expectedBlanks) << "output with a mode differs";
    // Blanks alone: the scan's own count decides, with no query after it.
    const TRun aloneRun = RunFinder({"--blanks", "2", "zea", path});
    EXPECT_EQ(aloneRun.status, 0) << aloneRun.err;
    EXPECT_TRUE(aloneRun.out == expectedBlanks) << "output with blanks alone differs";
    const TRun countRun = RunFinder({"--count", "--min", "6", "--chars", "listen", path});
    EXPECT_EQ(countRun.out, std::to_string(3 * repeats) + "\n");
}

// Phrase mode as a user runs it: options, output, exit status.
TEST_F(FinderTest, PhrasesOutputsAndExitStatus) {
    const std::string words =
        folder.Write("words.txt", "lens\ntin\nsilent\na\nin\nsent\nil\nlens\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"--phrases", "listen", words}, 0, "silent\nsent il\n"},
        {{"--phrases", "--max-words", "1", "listen", words}, 0, "silent\n"},
        {{"--phrases", "--max-words=1", "--count", "listen", words}, 0, "1\n"},
        {{"--phrases", "--min", "4", "lis ten", words}, 0, "silent\n"},
        {{"--phrases", "--count", "listen", words}, 0, "2\n"},
        {{"--phrases", "--ignore-case", "LISTEN", words}, 0, "silent\nsent il\n"},
        {{"--phrases", "a a", words}, 0, "a a\n"},
        {{"--phrases", "   ", words}, 1, ""},
        {{"--phrases", "--count", " ", words}, 1, "0\n"},
        {{"--phrases", "zz", words}, 1, ""},
        {{"--phrases", "in", "-"}, 0, "in\n"},
    };
    for (const auto& c : cases) {
        const TRun run = RunFinder(c.args, "in\nin\n");
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, "") << what;
    }
    const TRun missing = RunFinder({"--phrases", "listen", folder.Path() + "/missing.txt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vortello-find: File not found: " + folder.Path() + "/missing.txt\n");
}

TEST_F(FinderTest, PhrasesUsageErrors) {
    const struct {
        std::vector<std::string> args;
        std::string first;
    } cases[] = {
        {{"--phrases", "--blanks", "1", "listen", dict}, "--blanks cannot be used with --phrases"},
        {{"--phrases", "--pattern", "?a*", "listen", dict},
         "--pattern cannot be used with --phrases"},
        {{"--exact", "--phrases", "listen", dict}, "--exact cannot be used with --phrases"},
        {{"--phrases", "--sort", "listen", dict}, "--sort cannot be used with --phrases"},
        {{"--max-words", "2", "listen", dict}, "--max-words needs --phrases"},
        {{"--phrases", "--max-words", "0", "listen", dict},
         "--max-words needs a number from 1 on: 0"},
        {{"--phrases", "--max-words", "x", "listen", dict},
         "--max-words needs a number from 1 on: x"},
        {{"--phrases", "--min", "-1", "listen", dict}, "--min takes a number of letters, not '-1'"},
    };
    for (const auto& c : cases) {
        const TRun run = RunFinder(c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err.rfind("vortello-find: " + c.first, 0), 0u) << what << ": " << run.err;
        EXPECT_NE(run.err.find("Try 'vortello-find --help'"), std::string::npos) << what;
    }
}

// A reader that takes the first phrase and goes away ends the search: no
// error, status 0, long before the phrases would run out.
TEST_F(FinderTest, PhrasesEndQuietlyAtAClosedPipe) {
    std::string words;
    for (int n = 1; n <= 60; ++n)
        words += std::string(static_cast<std::size_t>(n), 'a') + "\n";
    const std::string path = folder.Write("as.txt", words);
    const std::string err = folder.Path() + "/stderr";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fds[1], 1);
        ::dup2(e, 2);
        ::alarm(120);
        // Sixty a's: about a million phrases (the partitions of 60).
        ::execl(VORTELLO_FIND, VORTELLO_FIND, "--phrases", std::string(60, 'a').c_str(),
                path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string first;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        first.push_back(c);
    ::close(fds[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    std::string sixtyWords = "a";
    for (int n = 1; n < 60; ++n)
        sixtyWords += " a";
    EXPECT_EQ(first, sixtyWords);
    ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    EXPECT_EQ(ReadAll(err), "");
}

// The longest WORD Linux passes (128 KiB, its end included), as a phrase
// of as many one-letter words: the search ends normally, counted or
// printed.
TEST_F(FinderTest, PhraseAsLongAsTheLongestWord) {
    const std::string as = folder.Write("a.txt", "a\n");
    const std::string word(128 * 1024 - 1, 'a');
    std::string phrase = "a";
    for (std::size_t i = 1; i < word.size(); ++i)
        phrase += " a";
    const TRun count = RunFinder({"--phrases", "--count", word, as});
    EXPECT_EQ(count.status, 0);
    EXPECT_EQ(count.out, "1\n");
    EXPECT_EQ(count.err, "");
    const TRun print = RunFinder({"--phrases", word, as});
    EXPECT_EQ(print.status, 0);
    EXPECT_EQ(print.out, phrase + "\n");
    EXPECT_EQ(print.err, "");
}

} // namespace
