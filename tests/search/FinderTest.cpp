// vortello-find as a user runs it: arguments, output bytes, exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Version.h"
#include "support/FinderRun.h"
#include "support/PlainModel.h"
#include "support/Sandbox.h"

namespace {

class FinderTest : public testing::Test {
  protected:
    TSandbox Folder;
    static constexpr char DictBytes[] = "tinsel\nzebra\nsilent\r\nlens\nin\0s\n\nsilent\nenlists";
    const std::string Dict = Folder.Write("dict.txt", std::string(DictBytes, sizeof DictBytes - 1));
};

TEST_F(FinderTest, OutputsAndExitStatus) {
    const std::string missing = Folder.Path() + "/missing.txt";
    ExpectFinderRuns({
        {{"listen", Dict}, "", 0, "tinsel\nsilent\nlens\nsilent\n", ""},
        {{"--count", "listen", Dict}, "", 0, "4\n", ""},
        {{"--sort", "listen", Dict}, "", 0, "lens\nsilent\nsilent\ntinsel\n", ""},
        {{"--sort", "--count", "listen", Dict}, "", 0, "4\n", ""},
        {{"ins", "-"}, std::string("in\0s\nsin\n", 9), 0, "sin\n", ""},
        {{"qqq", Dict}, "", 1, "", ""},
        {{"--count", "qqq", Dict}, "", 1, "0\n", ""},
        {{"listen", "-"}, "zebra\r\nlisten\ntennis", 0, "listen\n", ""},
        {{"--", "-ab", "-"}, "ab\nb-a\n--a\n-a\n", 0, "ab\nb-a\n-a\n", ""},
        {{"listen", missing}, "", 2, "", "vortello-find: File not found: " + missing + "\n"},
        {{"listen", Folder.Path()},
         "",
         2,
         "",
         "vortello-find: I/O error 21: " + Folder.Path() + "\n"},
        // Reading the first page of its own memory fails with EIO, which is 5.
        {{"listen", "/proc/self/mem"}, "", 2, "", "vortello-find: I/O error 5: /proc/self/mem\n"},
        {{"--version"}, "", 0, "vortello-find " VORTELLO_VERSION "\n", ""},
    });
}

TEST_F(FinderTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--frobnicate", "listen", Dict}, {"listen", Dict, "extra"}};
    for (const auto& args : cases) {
        const TFinderRun run = RunFinder(args);
        EXPECT_EQ(run.Status, 2) << testing::PrintToString(args);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("Usage: vortello-find"), std::string::npos);
    }
    const TFinderRun help = RunFinder({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: vortello-find [options] WORD [DICTIONARY]\n", 0), 0u);
}

TEST_F(FinderTest, WordModes) {
    const std::string words =
        Folder.Write("words.txt", "listen\ntinsels\nglisten\nglistens\nSilent\nStra\xc3\x9f"
                                  "e\nSTRASSE\nenlist\r\nlist\n");
    const std::string byLength = "\xc3\xa9\xc3\xa9\nst\nt\xc3\xa9s\n\xc3\xa9t\xc3\xa9s\n";
    ExpectFinderRuns({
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
        // Longest first counts letters: with --chars "\xc3\xa9\xc3\xa9" is two
        // letters and goes after "st" (ties in the list's order), as bytes
        // it is four and goes before.
        {{"--sort=length", "--chars", "\xc3\xa9\xc3\xa9ts", "-"},
         byLength,
         0,
         "\xc3\xa9t\xc3\xa9s\nt\xc3\xa9s\nst\n\xc3\xa9\xc3\xa9\n"},
        {{"--sort=length", "\xc3\xa9\xc3\xa9ts", "-"},
         byLength,
         0,
         "\xc3\xa9t\xc3\xa9s\nt\xc3\xa9s\n\xc3\xa9\xc3\xa9\nst\n"},
    });
    ExpectUsageErrors({
        {{"--blanks", "256", "listen", words}, "--blanks takes a number from 0 to 255, not '256'"},
        {{"--blanks", "-1", "listen", words}, "--blanks takes a number from 0 to 255, not '-1'"},
        {{"--blanks", "x", "listen", words}, "--blanks takes a number from 0 to 255, not 'x'"},
        {{"--blanks"}, "--blanks needs a value"},
        {{"--min", "", "listen", words}, "--min takes a number of letters, not ''"},
        {{"--min", "5", "--max", "3", "listen", words}, "--min is more than --max"},
        {{"--pattern", "[ab", "listen", words}, "pattern has a [ without its ]"},
        {{"--pattern", "ab\\", "listen", words}, "pattern ends in a backslash"},
        {{"--sort=size", "listen", words},
         "--sort takes no value, 'length', 'score' or 'common', not 'size'"},
    });
}

TEST_F(FinderTest, FailedWriteIsAnError) {
    // /dev/full fails with ENOSPC; the process's own memory takes no byte at
    // its first page, without an error.
    for (const char* output : {"/dev/full", "/proc/self/mem"}) {
        const TFinderRun run = RunFinder({"listen", Dict}, "", output);
        EXPECT_EQ(run.Status, 2) << output;
        EXPECT_EQ(run.Err, "vortello-find: Disk full: standard output\n") << output;
    }
    // Past the file size limit (ulimit -f) the write fails with the
    // system's reason instead of the signal ending the program.
    std::string many;
    for (int i = 0; i < 1000; ++i) {
        many += "listen\n";
    }
    TFinderSetup limited;
    limited.FileSize = 512;
    const TFinderRun run = RunFinderWith(limited, {"listen", Folder.Write("many.txt", many)}, "",
                                         Folder.Path() + "/limited.txt");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "vortello-find: File too large: standard output\n");
}

// What keeps the finder from searching at all, among the files it reads
// beside itself, is an error naming the file, never an abort.
TEST_F(FinderTest, StartUpFailuresExitWithTwo) {
    TSandbox install;
    const std::string dir = install.Path() + "/";
    const std::string finder = dir + "vortello-find";
    std::filesystem::copy_file(VORTELLO_FIND, finder);
    TFinderSetup beside;
    beside.Program = finder;
    const std::string settings = dir + "LangSettings.ini";
    const std::string listed = "[Alphabets]\n1=Alphabet_English.ini\n";
    install.Write("Alphabet_English.ini", "[Alphabet]\nName=English\n[Tiles]\nA=1\nB=3\n");
    struct TStartCase {
        const char* What;
        // Sets up the files beside the finder.
        std::function<void()> Arrange;
        std::vector<std::string> Args;
        std::string Err; // how standard error starts
    };
    const std::vector<TStartCase> cases = {
        {"settings over 4 MiB",
         [&] { WriteFileBytes(settings, listed + std::string(4 << 20, ';')); },
         {"--alphabet", "English", "ab", Dict},
         "Cannot open file \"" + settings + "\". File too large\n"},
        {"settings that cannot be read",
         [&] { std::filesystem::create_symlink("/proc/self/mem", settings); },
         {"--alphabet", "English", "ab", Dict},
         "Cannot open file \"" + settings + "\". Input/output error\n"},
        {"no settings",
         [] {},
         {"--alphabet", "English", "ab", Dict},
         "no alphabet named English (none installed)\n"},
        {"no default dictionary",
         [&] { WriteFileBytes(settings, listed); },
         {"--alphabet", "English", "ab"},
         "File not found: " + dir + "Dict_eng.txt\n"},
    };
    for (const TStartCase& c : cases) {
        std::filesystem::remove(settings);
        c.Arrange();
        const TFinderRun run = RunFinderWith(beside, c.Args);
        EXPECT_EQ(run.Status, 2) << c.What << ": " << run.Err;
        EXPECT_EQ(run.Out, "") << c.What;
        EXPECT_EQ(run.Err.rfind("vortello-find: " + c.Err, 0), 0u) << c.What << ": " << run.Err;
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
        const char* What;
        std::string Head;
        off_t Size;
    } cases[] = {
        // One line of 256 MiB of zero bytes.
        {"long line", "", off_t{256} << 20},
        // 8 TiB whose first line is a Ctrl-Z: millions of segments, of which
        // only the first is scanned.
        {"huge file", "ab\n\x1a", off_t{8} << 40},
    };
    for (const auto& c : cases) {
        const std::string path = Folder.Write("sparse.txt", c.Head);
        if (::truncate(path.c_str(), c.Size) != 0) {
            std::printf("skipped %s: the file system takes no file of %lld bytes\n", c.What,
                        static_cast<long long>(c.Size));
            continue;
        }
        const TFinderRun run = RunFinder({"ab", path}, "", "", rlim_t{150} << 20);
        EXPECT_EQ(run.Status, c.Head.empty() ? 1 : 0) << c.What << ": " << run.Err;
        EXPECT_EQ(run.Err, "") << c.What;
        EXPECT_EQ(run.Out, c.Head.empty() ? "" : "ab\n") << c.What;
        ::unlink(path.c_str());
    }
}

TEST_F(FinderTest, DefaultDictionaryIsTheEnglishListBesideTheProgram) {
    const TFinderRun run = RunFinder({"listen"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> words;
    std::istringstream lines(run.Out);
    for (std::string w; std::getline(lines, w);) {
        EXPECT_TRUE(Plain::CanBuild("listen", w)) << w;
        words.push_back(w);
    }
    for (const char* expected : {"enlist", "inlets", "listen", "silent", "tinsel"}) {
        EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
    }
    // Possessive forms are left out of the list.
    const std::string dictText = ReadFileBytes(std::string(VORTELLO_DICT));
    EXPECT_EQ(dictText.find("'s\n"), std::string::npos);
    EXPECT_NE(dictText.find("\nsilent\n"), std::string::npos);
}

TEST_F(FinderTest, NoProgressLineWhenStandardErrorIsAFile) {
    // Large enough that a terminal would get the progress line.
    std::string big;
    while (big.size() < (40u << 20)) {
        big += "zebra\nsilent\n";
    }
    const std::string path = Folder.Write("big.txt", big);
    const TFinderRun run = RunFinder({"--count", "listen", path});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, std::to_string(big.size() / 13) + "\n");
    EXPECT_EQ(run.Err, "");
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
        if (w != "zebra") {
            hitsOfOne += w + "\n";
        }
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
    for (const std::string& w : sortedHits) {
        for (std::size_t i = 0; i < repeats; ++i) {
            expectedSorted += w + "\n";
        }
    }
    const std::string path = Folder.Write("big.txt", big);

    const TFinderRun plainRun = RunFinder({"listen", path});
    EXPECT_EQ(plainRun.Status, 0) << plainRun.Err;
    EXPECT_TRUE(plainRun.Out == expected) << "output differs from the dictionary's order";
    // Read from standard input, on one thread straight into the output buffer.
    const TFinderRun pipedRun = RunFinder({"listen", "-"}, big);
    EXPECT_EQ(pipedRun.Status, 0) << pipedRun.Err;
    EXPECT_TRUE(pipedRun.Out == expected) << "output from standard input differs";
    const TFinderRun sortedRun = RunFinder({"--sort", "listen", path});
    EXPECT_EQ(sortedRun.Status, 0) << sortedRun.Err;
    EXPECT_TRUE(sortedRun.Out == expectedSorted) << "sorted output differs";

    // With a mode, as a scan of the model would.
    std::string expectedBlanks;
    for (std::size_t i = 0; i < repeats; ++i) {
        expectedBlanks += "zebra\n";
    }
    const TFinderRun blanksRun = RunFinder({"--blanks", "2", "--exact", "zeal", path});
    EXPECT_EQ(blanksRun.Status, 1) << blanksRun.Err;
    const TFinderRun modeRun = RunFinder({"--blanks", "2", "--pattern", "*b??", "zea", path});
    EXPECT_EQ(modeRun.Status, 0) << modeRun.Err;
    EXPECT_TRUE(modeRun.Out == expectedBlanks) << "output with a mode differs";
    // Blanks alone: the scan's own count decides, with no query after it.
    const TFinderRun aloneRun = RunFinder({"--blanks", "2", "zea", path});
    EXPECT_EQ(aloneRun.Status, 0) << aloneRun.Err;
    EXPECT_TRUE(aloneRun.Out == expectedBlanks) << "output with blanks alone differs";
    const TFinderRun countRun = RunFinder({"--count", "--min", "6", "--chars", "listen", path});
    EXPECT_EQ(countRun.Out, std::to_string(3 * repeats) + "\n");

    // Each word once, although every segment holds every word.
    ExpectFinderRuns({
        {{"--unique", "listen", path}, "", 0, "tinsel\nsilent\nlens\nlisten\nnest\n"},
        {{"--unique", "--count", "listen", path}, "", 0, "5\n"},
        {{"--unique", "--count", "--min", "6", "listen", path}, "", 0, "3\n"},
        {{"--unique", "--sort=length", "listen", path},
         "",
         0,
         "listen\nsilent\ntinsel\nlens\nnest\n"},
    });
}

TEST_F(FinderTest, UniqueListsEachWordOnce) {
    ExpectFinderRuns({
        // silent comes twice (once with a CR); in\0s is a word of its own.
        {{"--unique", "listen", Dict}, "", 0, "tinsel\nsilent\nlens\n"},
        {{"--unique", "--count", "listen", Dict}, "", 0, "3\n"},
        {{"--unique", "--sort", "listen", Dict}, "", 0, "lens\nsilent\ntinsel\n"},
        {{"--unique", "--sort=length", "listen", Dict}, "", 0, "silent\ntinsel\nlens\n"},
        {{"--unique", "--sort", "--count", "listen", Dict}, "", 0, "3\n"},
        {{"--unique", "--min", "5", "listen", "-"}, "lens\nsilent\nlens\nsilent\n", 0, "silent\n"},
        // The same word is the same bytes, whatever folds the letters.
        {{"--unique", "--ignore-case", "listen", "-"},
         "Silent\nsilent\nSILENT\nsilent\n",
         0,
         "Silent\nsilent\nSILENT\n"},
        {{"--unique", "qqq", Dict}, "", 1, ""},
        {{"--unique", "--count", "qqq", Dict}, "", 1, "0\n"},
    });
}

// Past some 65536 different words the sort's tally stops counting repeats
// and keeps each later copy as a group of its own: those groups still come
// out once.
TEST_F(FinderTest, UniqueSortAfterTheTallyStopsCounting) {
    std::string words = "ab\n";
    std::string letters = "abcdefghij";
    std::size_t distinct = 0;
    do {
        words += letters.substr(0, 6) + "\n";
        ++distinct;
        std::reverse(letters.begin() + 6, letters.end()); // next 6-letter arrangement
    } while (std::next_permutation(letters.begin(), letters.end()) && distinct < 70000);
    words += "ab\nab\n";
    const std::string path = Folder.Write("many.txt", words);
    const TFinderRun all = RunFinder({"--sort", "abcdefghij", path});
    EXPECT_EQ(all.Out.rfind("ab\nab\nab\nabcdef\n", 0), 0u);
    const TFinderRun once = RunFinder({"--unique", "--sort", "abcdefghij", path});
    EXPECT_EQ(once.Status, 0) << once.Err;
    EXPECT_EQ(once.Out.rfind("ab\nabcdef\n", 0), 0u);
    EXPECT_EQ(std::count(once.Out.begin(), once.Out.end(), '\n'), distinct + 1);
    const TFinderRun byLength = RunFinder({"--unique", "--sort=length", "abcdefghij", path});
    EXPECT_EQ(byLength.Out.size(), once.Out.size());
    EXPECT_EQ(byLength.Out.substr(byLength.Out.size() - 3), "ab\n");
    EXPECT_EQ(byLength.Out.find("ab\nab\n"), std::string::npos);
}

// Phrase mode as a user runs it: options, output, exit status.
// Letters follow the locale's text encoding: in a UTF-8 locale the bytes of
// two characters never combine into a third (the two bytes of Ё are among
// those of с and к).
TEST_F(FinderTest, LettersFollowTheLocale) {
    const std::string words = Folder.Write("ru.txt", "скала\nЁлка\nлак\n");
    const struct {
        const char* Locale;
        std::vector<std::string> Options;
        std::string Out;
    } cases[] = {
        {"C", {}, "скала\nЁлка\nлак\n"},
        {"C.UTF-8", {}, "скала\nлак\n"},
        {"C.UTF-8", {"--bytes"}, "скала\nЁлка\nлак\n"},
        {"C", {"--chars"}, "скала\nлак\n"},
        {"en_US.UTF-8", {}, "скала\nлак\n"},
        {"en_US.ISO-8859-1", {}, "скала\nЁлка\nлак\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Options;
        args.insert(args.end(), {"скала", words});
        const TFinderRun run = RunFinder(args, "", "", 0, c.Locale);
        EXPECT_EQ(run.Out, c.Out) << c.Locale << " " << testing::PrintToString(c.Options);
        EXPECT_EQ(run.Status, 0) << run.Err;
    }
}

// Scoring runs on the thread that prints while the file's segments are
// tested on others: every run gives the hits and scores of one thread.
TEST_F(FinderTest, ScoresOfASplitScanAreThoseOfOneThread) {
    // Lines that need decoding (é, ï, Ö) among plain ones, most of them hits.
    std::string one;
    for (const char* w : {"stainer", "anisé", "zebra", "it's", "quiz", "éclair", "Retinas", "jumps",
                          "committee", "fox", "naïve", "Ölkanne"}) {
        one += w;
        one += '\n';
    }
    std::string big;
    const std::size_t repeats = (17u << 20) / one.size() + 1;
    big.reserve(repeats * one.size());
    for (std::size_t i = 0; i < repeats; ++i) {
        big += one;
    }
    const std::string path = Folder.Write("big.txt", big);
    const std::string word = "abcdefghijklmnopqrstuvwxyz";
    const TFinderRun piped = RunFinder({"--alphabet", "English", "--score", word, "-"}, big);
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    const std::size_t lines =
        static_cast<std::size_t>(std::count(piped.Out.begin(), piped.Out.end(), '\n'));
    EXPECT_EQ(lines, 9 * repeats);
    const TFinderRun counted = RunFinder({"--alphabet", "English", "--count", word, path});
    EXPECT_EQ(counted.Out, std::to_string(lines) + "\n");
    const std::vector<std::string> args = {"--alphabet", "English", "--score", word, path};
    for (int run = 0; run < 10; ++run) {
        const TFinderRun split = RunFinder(args);
        ASSERT_EQ(split.Status, 0) << "run " << run << ": " << split.Err;
        ASSERT_TRUE(split.Out == piped.Out)
            << "run " << run << ": " << std::count(split.Out.begin(), split.Out.end(), '\n')
            << " lines, not " << lines;
    }
}

// An alphabet's search in tiles, its scores and their order, as printed.
TEST_F(FinderTest, AlphabetsScoresAndTheirOrder) {
    const std::string words =
        Folder.Write("en.txt", "stainer\nstrange\nRetinas\nzest\nnastier\nit's\nanisé\nstainer\n");
    const std::string spanish = Folder.Write("es.txt", "pero\nperro\nkilo\nropa\n");
    const std::string huge = Folder.Write(
        "huge.ini", "[Alphabet]\nName=Huge\n[Tiles]\nA=2147483647\nB=5\nC=1073741824\n");
    const std::string hugeWords = Folder.Write("huge.txt", "b\nab\ncc\nabcc\n");
    ExpectFinderRuns({
        {{"--alphabet", "english", "aeinrst", words},
         "",
         0,
         "stainer\nRetinas\nnastier\nanisé\nstainer\n"},
        {{"--alphabet", "english", "--score", "--blanks", "1", "aeinrst", words},
         "",
         0,
         "stainer\t7\nstrange\t6\nRetinas\t7\nzest\t3\nnastier\t7\nanisé\t5\nstainer\t7\n"},
        {{"--alphabet", "english", "--sort=score", "--blanks", "1", "aeinrst", words},
         "",
         0,
         "Retinas\nnastier\nstainer\nstainer\nstrange\nanisé\nzest\n"},
        {{"--alphabet", "english", "--sort", "--score", "--exact", "aeinrst", words},
         "",
         0,
         "Retinas\t7\nnastier\t7\nstainer\t7\nstainer\t7\n"},
        {{"--alphabet", "english", "--count", "--min", "7", "aeinrst", words}, "", 0, "4\n"},
        {{"--alphabet", "español", "--score", "perro", spanish}, "", 0, "perro\t13\n"},
        // Sums past 32 bits, in order.
        {{"--alphabet", huge, "--score", "abcc", hugeWords},
         "",
         0,
         "b\t5\nab\t2147483652\ncc\t2147483648\nabcc\t4294967300\n"},
        {{"--alphabet", huge, "--sort=score", "abcc", hugeWords}, "", 0, "abcc\nab\ncc\nb\n"},
        {{"--alphabet", "español", "--score", "--blanks", "2", "perro", spanish},
         "",
         0,
         "pero\t5\nperro\t13\nropa\t4\n"},
        // ? is one tile: RR is one.
        {{"--alphabet", "español", "--pattern", "?e?o", "--blanks", "2", "perro", spanish},
         "",
         0,
         "pero\nperro\n"},
    });
    ExpectUsageErrors({
        {{"--alphabet", "Klingon", "x", words},
         "no alphabet named Klingon (installed: English, Deutsch, Français, Español, Русский)"},
        {{"--alphabet", "español", "kiwi", words},
         "the word has letters that are no tiles of Español"},
        {{"--score", "x", words}, "--score needs --alphabet"},
    });
}

// How common each hit is, from the .common file beside the dictionary: the
// filter, the order and the column, under each way of comparing letters.
TEST_F(FinderTest, CommonnessFilterOrderAndColumn) {
    const std::string words = Folder.Write(
        "en.txt", "tinsel\nSilent\nlisten\nenlist\ninlets\nlisten\nListen\nna\xC3\xAFve\n");
    Folder.Write("en.common", "listen\t10\nsilent\t20\ntinsel\t35\ninlets\t35\nna\xC3\xAFve\t50\n");
    const std::string bare = Folder.Write("bare.txt", "listen\n");
    const std::string broken = Folder.Write("broken.txt", "listen\n");
    const std::string brokenCommon = Folder.Write("broken.common", "listen\t10\nsilent 20\n");
    ExpectFinderRuns({
        {{"--common", "20", "listen", words}, "", 0, "listen\nlisten\n"},
        {{"--common", "5", "listen", words}, "", 1, ""},
        {{"--count", "--common", "35", "listen", words}, "", 0, "4\n"},
        {{"--unique", "--common", "10", "listen", words}, "", 0, "listen\n"},
        {{"--commonness", "listen", words},
         "",
         0,
         "tinsel\t35\nlisten\t10\nenlist\t-\ninlets\t35\nlisten\t10\n"},
        // Ties in the window's order; a word without an entry is the rarest.
        {{"--sort=common", "--commonness", "listen", words},
         "",
         0,
         "listen\t10\nlisten\t10\ninlets\t35\ntinsel\t35\nenlist\t-\n"},
        {{"--sort=common", "--unique", "--common", "35", "listen", words},
         "",
         0,
         "listen\ninlets\ntinsel\n"},
        {{"--sort=length", "--commonness", "--common", "10", "listen", words},
         "",
         0,
         "listen\t10\nlisten\t10\n"},
        // Folded words take the smallest level of the entries they fold to.
        {{"--ignore-case", "--common", "20", "--commonness", "LISTEN", words},
         "",
         0,
         "Silent\t20\nlisten\t10\nlisten\t10\nListen\t10\n"},
        {{"--alphabet", "English", "--common", "20", "--score", "--commonness", "LISTEN", words},
         "",
         0,
         "Silent\t6\t20\nlisten\t6\t10\nlisten\t6\t10\nListen\t6\t10\n"},
        {{"--chars", "--ignore-case", "--commonness", "NA\xC3\x8FVE", words},
         "",
         0,
         "na\xC3\xAFve\t50\n"},
        {{"--bytes", "--ignore-case", "--commonness", "--blanks", "2", "NA\xC3\x8FVE", words},
         "",
         0,
         "na\xC3\xAFve\t50\n"},
        {{"--common", "35", "--pattern", "*t", "--blanks", "1", "listen", words}, "", 1, ""},
        {{"--common", "35", "--pattern", "in*", "--blanks", "1", "listen", words},
         "",
         0,
         "inlets\n"},
        // Missing or broken data is an error, before anything is read.
        {{"--common", "20", "listen", "-"},
         "listen\n",
         2,
         "",
         "vortello-find: standard input has no commonness data (a .common file beside a "
         "dictionary file)\n"},
        {{"--sort=common", "listen", bare},
         "",
         2,
         "",
         "vortello-find: No commonness data for " + bare + ": no file " + Folder.Path() +
             "/bare.common (word<TAB>level lines)\n"},
        {{"--commonness", "listen", broken},
         "",
         2,
         "",
         "vortello-find: " + brokenCommon + ": line 2: no tab between word and level\n"},
    });
    ExpectUsageErrors({
        {{"--common", "x", "listen", words},
         "--common takes a commonness level (a whole number such as 10, 35 or 60), not 'x'"},
        {{"--common", "-1", "listen", words}, "--common takes a commonness level"},
        {{"--sort=rare", "listen", words},
         "--sort takes no value, 'length', 'score' or 'common', not 'rare'"},
        {{"--phrases", "--common", "10", "listen", words},
         "--common cannot be used with --phrases"},
        {{"--phrases", "--commonness", "listen", words},
         "--commonness cannot be used with --phrases"},
    });
}

// The split scan of a large file tests commonness on its threads.
TEST_F(FinderTest, CommonnessOfASplitScanIsThatOfOneThread) {
    std::string one = "tinsel\nzebra\nsilent\nlens\nListen\nnest\n";
    std::string big;
    const std::size_t repeats = (17u << 20) / one.size() + 1;
    big.reserve(repeats * one.size());
    for (std::size_t i = 0; i < repeats; ++i) {
        big += one;
    }
    const std::string path = Folder.Write("big.txt", big);
    Folder.Write("big.common", "silent\t20\nlens\t35\nlisten\t10\n");
    const std::vector<std::vector<std::string>> runs = {
        {"--common", "20", "--ignore-case", "listen"},
        {"--common", "35", "--commonness", "--pattern", "*s*", "listen"},
        {"--common", "35", "--count", "--blanks", "1", "listen"},
        {"--sort=common", "--unique", "--commonness", "--alphabet", "English", "listen"},
    };
    for (const std::vector<std::string>& run : runs) {
        std::vector<std::string> onFile = run;
        onFile.push_back(path);
        const TFinderRun split = RunFinder(onFile);
        // The same search of a list that is small enough for one scan.
        std::vector<std::string> onOne = run;
        const std::string small = Folder.Write("small.txt", one);
        Folder.Write("small.common", "silent\t20\nlens\t35\nlisten\t10\n");
        onOne.push_back(small);
        const TFinderRun single = RunFinder(onOne);
        ASSERT_EQ(split.Status, 0) << testing::PrintToString(run) << split.Err;
        ASSERT_EQ(single.Status, 0) << testing::PrintToString(run) << single.Err;
        std::string expected;
        if (run[2] == "--count") {
            expected = std::to_string(std::stoull(single.Out) * repeats) + "\n";
        } else if (run[1] == "--unique") {
            expected = single.Out;
        } else {
            for (std::size_t i = 0; i < repeats; ++i) {
                expected += single.Out;
            }
        }
        EXPECT_TRUE(split.Out == expected) << testing::PrintToString(run);
    }
}

TEST_F(FinderTest, PhrasesOutputsAndExitStatus) {
    const std::string words =
        Folder.Write("words.txt", "lens\ntin\nsilent\na\nin\nsent\nil\nlens\n");
    const std::string in = "in\nin\n";
    const std::string halves = "\xc3\n\xa9\nt\n\xc3\xa9\n";
    ExpectFinderRuns({
        {{"--phrases", "listen", words}, in, 0, "silent\nsent il\n"},
        {{"--phrases", "--max-words", "1", "listen", words}, in, 0, "silent\n"},
        {{"--phrases", "--max", "4", "listen", words}, in, 0, "sent il\n"},
        {{"--phrases", "--max", "3", "listen", words}, in, 1, ""},
        {{"--phrases", "--max-words=1", "--count", "listen", words}, in, 0, "1\n"},
        {{"--phrases", "--min", "4", "lis ten", words}, in, 0, "silent\n"},
        {{"--phrases", "--count", "listen", words}, in, 0, "2\n"},
        {{"--phrases", "--ignore-case", "LISTEN", words}, in, 0, "silent\nsent il\n"},
        {{"--phrases", "a a", words}, in, 0, "a a\n"},
        {{"--phrases", "   ", words}, in, 1, ""},
        {{"--phrases", "--count", " ", words}, in, 1, "0\n"},
        {{"--phrases", "zz", words}, in, 1, ""},
        {{"--phrases", "in", "-"}, in, 0, "in\n"},
        // As bytes the halves of "\xc3\xa9" are letters a phrase can use; as
        // characters they are letters of their own that the source lacks.
        {{"--phrases", "\xc3\xa9t", "-"}, halves, 0, "\xc3 \xa9 t\nt \xc3\xa9\n"},
        {{"--phrases", "--chars", "\xc3\xa9t", "-"}, halves, 0, "t \xc3\xa9\n"},
        {{"--phrases", "--chars", "--ignore-case", "\xc3\x89T", "-"}, halves, 0, "t \xc3\xa9\n"},
        // In tiles, each word of the source cut alone: R R is no RR, and the
        // accents of French fold.
        {{"--phrases", "--alphabet", "español", "per ro", "-"},
         "perro\nper\nro\nRO\n",
         0,
         "per ro\nper RO\n"},
        {{"--phrases", "--alphabet", "español", "--count", "perro", "-"},
         "perro\nper\nro\n",
         0,
         "1\n"},
        {{"--phrases", "--alphabet", "français", "elan e", "-"},
         "\xc3\xa9lan\n\xc3\xa9\nla\nne\n",
         0,
         "\xc3\xa9lan \xc3\xa9\n\xc3\xa9 la ne\n"},
    });
    const TFinderRun missing = RunFinder({"--phrases", "listen", Folder.Path() + "/missing.txt"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Err, "vortello-find: File not found: " + Folder.Path() + "/missing.txt\n");
}

TEST_F(FinderTest, PhrasesUsageErrors) {
    ExpectUsageErrors({
        {{"--phrases", "--blanks", "1", "listen", Dict}, "--blanks cannot be used with --phrases"},
        {{"--phrases", "--blanks", "0", "listen", Dict}, "--blanks cannot be used with --phrases"},
        {{"--phrases", "--pattern", "?a*", "listen", Dict},
         "--pattern cannot be used with --phrases"},
        {{"--exact", "--phrases", "listen", Dict}, "--exact cannot be used with --phrases"},
        {{"--phrases", "--sort", "listen", Dict}, "--sort cannot be used with --phrases"},
        {{"--sort=length", "--phrases", "listen", Dict}, "--sort cannot be used with --phrases"},
        {{"--max-words", "2", "listen", Dict}, "--max-words needs --phrases"},
        {{"--phrases", "--max-words", "0", "listen", Dict},
         "--max-words needs a number from 1 on: 0"},
        {{"--phrases", "--max-words", "x", "listen", Dict},
         "--max-words needs a number from 1 on: x"},
        {{"--phrases", "--min", "-1", "listen", Dict}, "--min takes a number of letters, not '-1'"},
    });
}

// A reader that takes the first line and goes away ends the search, in
// word and phrase mode alike, whether the finder was started with SIGPIPE
// ignored or not: no error, status 0, long before the output would end.
TEST_F(FinderTest, ClosedPipeEndsEverySearchQuietly) {
    std::string as;
    for (int n = 1; n <= 60; ++n) {
        as += std::string(static_cast<std::size_t>(n), 'a') + "\n";
    }
    const std::string phrasesDict = Folder.Write("as.txt", as);
    std::string abs;
    while (abs.size() < (8u << 20)) {
        abs += "ab\n";
    }
    const std::string wordsDict = Folder.Write("ab.txt", abs);
    std::string sixtyWords = "a";
    for (int n = 1; n < 60; ++n) {
        sixtyWords += " a";
    }
    const struct {
        std::vector<std::string> Args;
        std::string First;
    } searches[] = {
        // Sixty a's: about a million phrases (the partitions of 60).
        {{"--phrases", std::string(60, 'a'), phrasesDict}, sixtyWords},
        {{"ab", wordsDict}, "ab"},
    };
    const std::string err = Folder.Path() + "/stderr";
    for (const auto& search : searches) {
        for (const bool ignored : {false, true}) {
            const std::string what =
                testing::PrintToString(search.Args) + (ignored ? " with SIGPIPE ignored" : "");
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            std::vector<std::string> copies = search.Args;
            std::vector<char*> argv{const_cast<char*>(VORTELLO_FIND)};
            for (std::string& a : copies) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(fds[1], 1);
                ::dup2(e, 2);
                ::alarm(120);
                if (ignored) {
                    ::signal(SIGPIPE, SIG_IGN); // kept across exec
                }
                ::execv(VORTELLO_FIND, argv.data());
                ::_exit(127);
            }
            ::close(fds[1]);
            std::string first;
            char c = 0;
            while (::read(fds[0], &c, 1) == 1 && c != '\n') {
                first.push_back(c);
            }
            ::close(fds[0]);
            int wstatus = 0;
            ::waitpid(pid, &wstatus, 0);
            EXPECT_EQ(first, search.First) << what;
            ASSERT_TRUE(WIFEXITED(wstatus)) << what << ": ended by signal " << WTERMSIG(wstatus);
            EXPECT_EQ(WEXITSTATUS(wstatus), 0) << what;
            EXPECT_EQ(ReadFileBytes(err), "") << what;
        }
    }
}

// A regular file that changes while it is read gives no result that is
// part old, part new: the finder says so and ends with status 2. A file
// replaced by a rename is read whole as it was.
TEST_F(FinderTest, FileChangedWhileReadIsAnError) {
    std::string abs;
    while (abs.size() < (8u << 20)) {
        abs += "ab\n";
    }
    const std::string path = Folder.Path() + "/changing.txt";
    const std::string err = Folder.Path() + "/stderr";
    const std::string changed = "vortello-find: File changed while being read: " + path + "\n";
    const struct {
        const char* What;
        std::function<void()> Change;
        int Status;
        std::string Err;
    } cases[] = {
        {"truncated to half", [&] { ASSERT_EQ(::truncate(path.c_str(), 4 << 20), 0); }, 2, changed},
        {"truncated to nothing", [&] { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }, 2, changed},
        {"overwritten in place",
         [&] {
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "zz\n", 3, 0), 3);
             ::close(fd);
         },
         2, changed},
        {"replaced by a rename",
         [&] {
             const std::string other = Folder.Write("other.txt", "zz\n");
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
         },
         0, ""},
    };
    for (const auto& c : cases) {
        Folder.Write("changing.txt", abs);
        // A modification time of its own, so that a write in the same clock
        // tick as the file's making still changes it.
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fds[1], 1);
            ::dup2(e, 2);
            ::alarm(120);
            ::execl(VORTELLO_FIND, VORTELLO_FIND, "ab", path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Once the first byte is here, the finder waits on the pipe with a
        // buffer of hits far larger than the pipe takes: the file changes
        // while the search is under way.
        char buffer[1 << 16];
        std::size_t received =
            static_cast<std::size_t>(std::max<ssize_t>(0, ::read(fds[0], buffer, 1)));
        c.Change();
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
            received += static_cast<std::size_t>(n);
        }
        ::close(fds[0]);
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        ASSERT_TRUE(WIFEXITED(wstatus)) << c.What;
        EXPECT_EQ(WEXITSTATUS(wstatus), c.Status) << c.What;
        EXPECT_EQ(ReadFileBytes(err), c.Err) << c.What;
        if (c.Status == 0) {
            EXPECT_EQ(received, abs.size()) << c.What;
        }
    }
}

// Standard error on a pseudo-terminal: what the terminal shows.
struct TTerminalRun {
    int WaitStatus = 0;
    std::string Shown;
};

// Runs the finder with standard error on a new pseudo-terminal; atFirstLine
// is called once the first progress figure is there.
TTerminalRun RunOnTerminal(const std::vector<std::string>& args,
                           const std::function<void(pid_t)>& atFirstLine) {
    TTerminalRun run;
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    const std::string side = ::ptsname(terminal);
    std::vector<std::string> copies = args;
    std::vector<char*> argv{const_cast<char*>(VORTELLO_FIND)};
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int e = ::open(side.c_str(), O_RDWR | O_NOCTTY);
        const int o = ::open("/dev/null", O_WRONLY);
        ::dup2(e, 2);
        ::dup2(o, 1);
        ::close(terminal);
        ::alarm(120);
        ::execv(VORTELLO_FIND, argv.data());
        ::_exit(127);
    }
    bool told = false;
    char buffer[4096];
    // The terminal reports an error once its last user has closed it.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) {
        run.Shown.append(buffer, static_cast<std::size_t>(n));
        if (!told && run.Shown.find('%') != std::string::npos) {
            told = true;
            atFirstLine(pid);
        }
    }
    ::close(terminal);
    ::waitpid(pid, &run.WaitStatus, 0);
    return run;
}

class FinderTerminalTest : public FinderTest {
  protected:
    // Large enough for the progress line.
    std::string BigDictionary() {
        std::string big;
        while (big.size() < (48u << 20)) {
            big += "zebra\nsilent\n";
        }
        return Folder.Write("big.txt", big);
    }
    static constexpr char EraseLine[] = "\r                        \r";
};

TEST_F(FinderTerminalTest, ProgressLineIsDrawnAndErased) {
    const std::string path = BigDictionary();
    const TTerminalRun run = RunOnTerminal({"--count", "listen", path}, [](pid_t) {});
    ASSERT_TRUE(WIFEXITED(run.WaitStatus));
    EXPECT_EQ(WEXITSTATUS(run.WaitStatus), 0);
    // Figures that only grow, each drawn over the last, then spaces over
    // the line.
    const std::regex shape(R"((\rvortello-find: \d{1,3}%)+\r {24}\r)");
    EXPECT_TRUE(std::regex_match(run.Shown, shape)) << testing::PrintToString(run.Shown);
    int last = -1;
    const std::regex figure(R"((\d+)%)");
    for (auto it = std::sregex_iterator(run.Shown.begin(), run.Shown.end(), figure);
         it != std::sregex_iterator(); ++it) {
        const int percent = std::stoi((*it)[1].str());
        EXPECT_GT(percent, last);
        EXPECT_LE(percent, 100);
        last = percent;
    }
}

TEST_F(FinderTerminalTest, CtrlCErasesTheProgressLine) {
    const std::string path = BigDictionary();
    // Stopped first, so that the search is still under way when Ctrl-C
    // comes; the signal is handled as soon as it goes on.
    const TTerminalRun run =
        RunOnTerminal({"--chars", "--ignore-case", "--blanks", "1", "listen", path}, [](pid_t pid) {
            ::kill(pid, SIGSTOP);
            ::kill(pid, SIGINT);
            ::kill(pid, SIGCONT);
        });
    ASSERT_TRUE(WIFSIGNALED(run.WaitStatus)) << "the search ended before Ctrl-C";
    EXPECT_EQ(WTERMSIG(run.WaitStatus), SIGINT);
    ASSERT_GE(run.Shown.size(), sizeof EraseLine - 1);
    EXPECT_EQ(run.Shown.substr(run.Shown.size() - (sizeof EraseLine - 1)), EraseLine)
        << testing::PrintToString(run.Shown);
}

// The longest WORD Linux passes (128 KiB, its end included), as a phrase
// of as many one-letter words: the search ends normally, counted or
// printed.
TEST_F(FinderTest, PhraseAsLongAsTheLongestWord) {
    const std::string as = Folder.Write("a.txt", "a\n");
    const std::string word(128 * 1024 - 1, 'a');
    std::string phrase = "a";
    for (std::size_t i = 1; i < word.size(); ++i) {
        phrase += " a";
    }
    ExpectFinderRuns({
        {{"--phrases", "--count", word, as}, "", 0, "1\n"},
        {{"--phrases", word, as}, "", 0, phrase + "\n"},
    });
}

// --meaning reads the installed WordNet and dictd data; without it, a
// word has no meaning and the note names the package.
TEST_F(FinderTest, MeaningOfAWord) {
    const TFinderRun none = RunFinder({"--meaning", "xyzzyqq"});
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(none.Out, "");
    const TFinderRun russian = RunFinder({"--meaning", "word", Folder.Write("Dict_rus.txt", "")});
    EXPECT_EQ(russian.Status, 1);
    EXPECT_EQ(russian.Err, "vortello-find: No Debian package provides meanings in Russian.\n");
    if (!fs::exists("/usr/share/wordnet/index.noun")) {
        GTEST_SKIP() << "wordnet-base is not installed";
    }
    const TFinderRun retinas = RunFinder({"--meaning", "retinas"});
    EXPECT_EQ(retinas.Status, 0);
    EXPECT_EQ(
        retinas.Out.rfind("retina (noun, WordNet): the innermost light-sensitive membrane", 0), 0u)
        << retinas.Out;
    EXPECT_EQ(retinas.Err, "");
}

} // namespace
