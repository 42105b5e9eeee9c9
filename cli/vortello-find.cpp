// vortello-find: the word search of VORTELLO on the command line.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Version.h"
#include "search/DictScan.h"
#include "search/HitList.h"
#include "search/InOutError.h"
#include "search/ParallelScan.h"
#include "search/PhraseAnagrams.h"

namespace {

constexpr const char* Program = "vortello-find";
constexpr const char* Version = VORTELLO_VERSION;
// Below this size a scan ends before a progress line would be worth drawing.
constexpr std::int64_t ProgressMinBytes = 32 * 1024 * 1024;
// From this size on a regular file is split across the processor's cores.
constexpr std::int64_t ParallelMinBytes = 16 * 1024 * 1024;
constexpr unsigned MaxWorkers = 4;

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: %s [options] WORD [DICTIONARY]\n"
                 "Print every line of DICTIONARY that can be spelled with the letters of WORD,\n"
                 "each letter used at most as often as it occurs in WORD. Letters are bytes:\n"
                 "the test is exact and case-sensitive.\n"
                 "\n"
                 "DICTIONARY defaults to Dict_eng.txt beside this program; - reads standard "
                 "input.\n"
                 "\n"
                 "Options:\n"
                 "  --sort     print the hits in the order of the window's list\n"
                 "  --count    print only the number of hits\n"
                 "  --help     show this help and exit\n"
                 "  --version  show the version and exit\n"
                 "\n"
                 "Phrase anagrams:\n"
                 "  --phrases        print every combination of dictionary words that together\n"
                 "                   use exactly the letters of WORD (spaces in WORD only\n"
                 "                   separate words), one phrase a line, as they are found\n"
                 "  --max-words K    at most K words a phrase (default: no limit)\n"
                 "  --min N, --max N each word of at least / at most N letters\n"
                 "  --chars          letters are UTF-8 characters instead of bytes\n"
                 "  --ignore-case    upper and lower case ASCII letters are the same letter\n"
                 "  --count          print only the number of phrases\n"
                 "Each distinct entry is a word once; entries with a space are never used. The\n"
                 "words are listed in the order of their first line in DICTIONARY; a phrase's\n"
                 "words follow that order (a word may repeat) and phrases come in that order\n"
                 "word by word. --blanks, --pattern, --exact and --sort cannot be used with\n"
                 "--phrases.\n"
                 "\n"
                 "Exit status: 0 when at least one word was found, 1 when none, 2 on error.\n",
                 Program);
}

std::string ExecutableFolder() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return "./";
    path.resize(static_cast<std::size_t>(n));
    return path.substr(0, path.find_last_of('/') + 1);
}

// Thrown when standard output cannot take what is written.
struct TOutputError {
    std::string Text;
};

// Writes to standard output through one large buffer.
class TOutput {
  public:
    static constexpr std::size_t Capacity = 1 << 20;

    void Append(std::string_view bytes) {
        if (bytes.empty())
            return; // its data may be null, which memcpy must not see
        if (bytes.size() > Capacity - Used) {
            Flush();
            if (bytes.size() > Capacity) {
                WriteAll(bytes);
                return;
            }
        }
        std::memcpy(Buffer.get() + Used, bytes.data(), bytes.size());
        Used += bytes.size();
    }
    // The word and a line feed.
    void AppendLine(std::string_view word) {
        if (word.size() >= Capacity - Used) {
            Append(word);
            Append("\n");
            return;
        }
        std::memcpy(Buffer.get() + Used, word.data(), word.size());
        Used += word.size();
        Buffer[Used++] = '\n';
    }
    void Flush() {
        WriteAll(std::string_view(Buffer.get(), Used));
        Used = 0;
    }

  private:
    static void WriteAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw TOutputError{OutputErrorText(errno)};
            }
            // Taking nothing without an error: it would take nothing again.
            if (n == 0)
                throw TOutputError{InOutErrorText(DiskFullCode)};
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    std::unique_ptr<char[]> Buffer{new char[Capacity]};
    std::size_t Used = 0;
};

class TPrintSink : public THitSink {
  public:
    explicit TPrintSink(TOutput& out) : Out(out) {}
    void Hit(std::string_view word) override { Out.AppendLine(word); }
    void Hits(const std::string_view* words, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i)
            Out.AppendLine(words[i]);
    }

  private:
    TOutput& Out;
};

// Keeps every hit in the window's list order.
class TSortSink : public THitSink {
  public:
    void Hit(std::string_view word) override { List.Add(word); }
    void PrintSorted(TOutput& out) {
        List.Merge();
        for (std::size_t i = 0; i < List.SortedCount(); ++i) {
            out.AppendLine(List.At(i));
        }
    }

  private:
    THitList List;
};

// Percent of the dictionary read, on standard error, redrawn only when it
// changes and erased at the end.
class TProgress {
  public:
    TProgress(const TDictFile& file)
        : Total(file.Size()), Shown(Total >= ProgressMinBytes && ::isatty(STDERR_FILENO)) {}
    ~TProgress() {
        if (Shown && Percent >= 0)
            std::fprintf(stderr, "\r%*s\r", 24, "");
    }
    void Update(std::uint64_t bytesRead) {
        if (!Shown)
            return;
        const int percent = static_cast<int>(
            std::min<std::uint64_t>(100, bytesRead * 100 / static_cast<std::uint64_t>(Total)));
        if (percent != Percent) {
            Percent = percent;
            std::fprintf(stderr, "\r%s: %d%%", Program, percent);
            std::fflush(stderr);
        }
    }

  private:
    std::int64_t Total;
    bool Shown;
    int Percent = -1;
};

int Fail(const std::string& text, const std::string& path) {
    std::fprintf(stderr, "%s: %s: %s\n", Program, text.c_str(), path.c_str());
    return 2;
}

// ---- Phrase anagrams (--phrases) ----

// The options of phrase mode, as given on the command line.
struct TPhraseArgs {
    bool Phrases = false;
    bool CountOnly = false;
    TPhraseOptions Search;
    // Options that make no sense with --phrases, by name, when given.
    std::vector<std::string> Refused;
    // Options given that only --phrases knows on this build.
    std::vector<std::string> NeedPhrases;
};

// A whole number from 0 to limit, written in decimal digits only.
bool ParseCount(const std::string& text, std::size_t limit, std::size_t& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoul(text);
    return value <= limit;
}

// Takes argv[i] (and its value) when it is an option of phrase mode;
// returns 0 when it is not one, 1 when taken, 2 on a usage error.
int ParsePhraseOption(int argc, char** argv, int& i, TPhraseArgs& args) {
    std::string name = argv[i];
    std::string value;
    bool hasValue = false;
    const std::size_t eq = name.find('=');
    if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        hasValue = true;
    }
    const auto takeValue = [&]() {
        if (hasValue)
            return true;
        if (i + 1 >= argc)
            return false;
        value = argv[++i];
        return true;
    };
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s: %s: %s\n", Program, what, argv[i]);
        PrintUsage(stderr);
        return 2;
    };
    if (name == "--phrases" && !hasValue) {
        args.Phrases = true;
    } else if (name == "--max-words") {
        if (!takeValue() || !ParseCount(value, 100000000, args.Search.MaxWords) ||
            args.Search.MaxWords == 0)
            return fail("--max-words needs a number from 1 on");
        args.NeedPhrases.push_back(name);
    } else if (name == "--min" || name == "--max") {
        std::size_t& n = name == "--min" ? args.Search.MinLetters : args.Search.MaxLetters;
        if (!takeValue() || !ParseCount(value, 100000000, n))
            return fail("bad number of letters");
        args.NeedPhrases.push_back(name);
    } else if ((name == "--chars" || name == "--ignore-case") && !hasValue) {
        (name == "--chars" ? args.Search.Chars : args.Search.IgnoreCase) = true;
        args.NeedPhrases.push_back(name);
    } else if (name == "--blanks" || name == "--pattern") {
        if (!takeValue())
            return fail("option needs a value");
        args.Refused.push_back(name);
    } else if (name == "--exact" && !hasValue) {
        args.Refused.push_back(name);
    } else {
        return 0;
    }
    return 1;
}

// Refuses what phrase mode cannot take, and its options without it: 2 with
// the usage, else 0.
int PhraseModeCheck(const TPhraseArgs& args, bool sort) {
    std::string text;
    if (args.Phrases && !args.Refused.empty())
        text = args.Refused.front() + " cannot be used with --phrases";
    else if (args.Phrases && sort)
        text = "--sort cannot be used with --phrases";
    else if (!args.Phrases && !args.Refused.empty())
        text = "unknown option: " + args.Refused.front();
    else if (!args.Phrases && !args.NeedPhrases.empty())
        text = args.NeedPhrases.front() + " needs --phrases";
    if (text.empty())
        return 0;
    std::fprintf(stderr, "%s: %s\n", Program, text.c_str());
    PrintUsage(stderr);
    return 2;
}

// Prints every phrase anagram of word from dictionary, as each is found.
// A reader that goes away (a closed pipe) ends the search without an error.
int RunPhrases(const std::string& word, const std::string& dictionary, const TPhraseArgs& args) {
    std::signal(SIGPIPE, SIG_IGN);
    std::uint64_t found = 0;
    try {
        std::unique_ptr<TDictFile> file =
            dictionary == "-" ? std::make_unique<TDictFile>(STDIN_FILENO, dictionary)
                              : std::make_unique<TDictFile>(dictionary);
        TPhraseSearch search(word, args.Search);
        search.ReadDictionary(*file);
        TOutput out;
        std::string line;
        // Flushed at the first phrase, then at least every 20 ms, so that a
        // reader sees phrases at once even while the search goes on.
        timespec lastFlush{};
        const auto millisSince = [](const timespec& then) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
        };
        try {
            found = search.Run([&](const std::string_view* words, std::size_t count) {
                if (args.CountOnly)
                    return true;
                line.clear();
                for (std::size_t w = 0; w < count; ++w) {
                    if (w > 0)
                        line.push_back(' ');
                    line.append(words[w]);
                }
                out.AppendLine(line);
                if (lastFlush.tv_sec == 0 || millisSince(lastFlush) >= 20) {
                    out.Flush();
                    ::clock_gettime(CLOCK_MONOTONIC, &lastFlush);
                }
                return true;
            });
            if (args.CountOnly)
                out.Append(std::to_string(found) + "\n");
            out.Flush();
        } catch (const TOutputError& e) {
            if (e.Text != OutputErrorText(EPIPE))
                throw;
            return 0; // the reader has all it wanted
        }
    } catch (const EInOutError& e) {
        return Fail(e.what(), dictionary);
    } catch (const TOutputError& e) {
        return Fail(e.Text, "standard output");
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory", dictionary);
    } catch (const std::exception& e) {
        return Fail(e.what(), dictionary);
    }
    return found > 0 ? 0 : 1;
}

// ---- end of phrase anagrams ----

} // namespace

int main(int argc, char** argv) {
    // The scan's buffers are a few MiB each (scanner buffers, a split scan's
    // hit buffers, the sorted list's blocks); kept on the heap, a freed one
    // hands its pages to the next instead of those being mapped and faulted
    // in afresh.
    ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    bool sort = false;
    bool countOnly = false;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    TPhraseArgs phraseArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const int taken = ParsePhraseOption(argc, argv, i, phraseArgs);
            if (taken == 2)
                return 2;
            if (taken == 1)
                continue;
        }
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--sort") {
            sort = true;
        } else if (arg == "--count") {
            countOnly = true;
        } else if (arg == "--help") {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("%s %s\n", Program, Version);
            return 0;
        } else {
            std::fprintf(stderr, "%s: unknown option: %s\n", Program, arg.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    if (operands.empty() || operands.size() > 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string& word = operands[0];
    const std::string dictionary =
        operands.size() == 2 ? operands[1] : ExecutableFolder() + "Dict_eng.txt";
    if (int status = PhraseModeCheck(phraseArgs, sort); status != 0)
        return status;
    if (phraseArgs.Phrases) {
        phraseArgs.CountOnly = countOnly;
        return RunPhrases(word, dictionary, phraseArgs);
    }

    std::uint64_t hits = 0;
    try {
        std::unique_ptr<TDictFile> file =
            dictionary == "-" ? std::make_unique<TDictFile>(STDIN_FILENO, dictionary)
                              : std::make_unique<TDictFile>(dictionary);
        TOutput out;
        TPrintSink printSink(out);
        TCountSink countSink;
        std::optional<TSortSink> sortSink;
        if (sort && !countOnly)
            sortSink.emplace();
        THitSink& sink = countOnly  ? static_cast<THitSink&>(countSink)
                         : sortSink ? static_cast<THitSink&>(*sortSink)
                                    : static_cast<THitSink&>(printSink);
        const unsigned cores = std::thread::hardware_concurrency();
        // Standard input is read from where it stands, so only a named file
        // is split.
        if (dictionary != "-" && file->Size() >= ParallelMinBytes && cores > 1) {
            TParallelScan::TOptions options;
            options.Workers = std::min(cores, MaxWorkers);
            options.KeepHits = !countOnly;
            TParallelScan scan(word, *file, options);
            TProgress progress(*file);
            hits = scan.Run(
                [&](std::string_view segmentHits) {
                    if (!sortSink) {
                        out.Append(segmentHits);
                        return;
                    }
                    while (!segmentHits.empty()) {
                        const std::size_t lf = segmentHits.find('\n');
                        sortSink->Hit(segmentHits.substr(0, lf));
                        segmentHits.remove_prefix(lf + 1);
                    }
                },
                [&](std::int64_t bytesDone) {
                    progress.Update(static_cast<std::uint64_t>(bytesDone));
                });
        } else {
            TWordScanner scanner(word, *file);
            TProgress progress(*file);
            while (scanner.Scan(1 << 16, sink))
                progress.Update(scanner.BytesRead());
            hits = scanner.Hits();
        }
        if (sortSink)
            sortSink->PrintSorted(out);
        if (countOnly)
            out.Append(std::to_string(hits) + "\n");
        out.Flush();
    } catch (const EInOutError& e) {
        return Fail(e.what(), dictionary);
    } catch (const TOutputError& e) {
        return Fail(e.Text, "standard output");
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory", dictionary);
    } catch (const std::length_error&) {
        return Fail("Too many hits to sort", dictionary);
    } catch (const std::exception& e) {
        return Fail(e.what(), dictionary);
    }
    return hits > 0 ? 0 : 1;
}
