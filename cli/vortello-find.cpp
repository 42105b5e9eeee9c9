// vortello-find: the word search of VORTELLO on the command line.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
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
#include "search/HitTally.h"
#include "search/InOutError.h"
#include "search/ParallelScan.h"
#include "search/PhraseAnagrams.h"
#include "search/WordModes.h"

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
                 "the test is exact and case-sensitive unless --chars or --ignore-case say\n"
                 "otherwise.\n"
                 "\n"
                 "DICTIONARY defaults to Dict_eng.txt beside this program; - reads standard "
                 "input.\n"
                 "\n"
                 "Options:\n"
                 "  --sort           print the hits in the order of the window's list\n"
                 "  --sort=length    print the longest hits first, ties in the window's order\n"
                 "  --count          print only the number of hits\n"
                 "  --blanks N       up to N letters of a hit may be blank tiles (0 to 255)\n"
                 "  --min N          only hits of at least N letters\n"
                 "  --max N          only hits of at most N letters\n"
                 "  --exact          only hits that use every letter of WORD (and every blank)\n"
                 "  --pattern GLOB   only hits the pattern matches as a whole: ? one letter,\n"
                 "                   * any letters, [abc], [a-z], [!abc], \\ takes the next\n"
                 "                   character literally (e.g. --pattern '?a??e')\n"
                 "  --chars          letters are the characters of UTF-8 text; a byte outside\n"
                 "                   a valid sequence is a letter of its own\n"
                 "  --ignore-case    upper and lower case are the same letter (ASCII letters;\n"
                 "                   with --chars, Unicode simple case folding)\n"
                 "  --help           show this help and exit\n"
                 "  --version        show the version and exit\n"
                 "\n"
                 "Phrase anagrams:\n"
                 "  --phrases        print every combination of dictionary words that together\n"
                 "                   use exactly the letters of WORD (spaces in WORD only\n"
                 "                   separate words), one phrase a line, as they are found\n"
                 "  --max-words K    at most K words a phrase (default: no limit)\n"
                 "  --min N, --max N each word of at least / at most N letters\n"
                 "  --chars          letters are UTF-8 characters instead of bytes\n"
                 "  --ignore-case    upper and lower case are the same letter (ASCII letters;\n"
                 "                   with --chars, Unicode simple case folding)\n"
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
        // A large piece (a segment's hits) goes out as it stands rather
        // than through a copy.
        if (bytes.size() >= Capacity / 4) {
            Flush();
            WriteAll(bytes);
            return;
        }
        if (bytes.size() > Capacity - Used)
            Flush();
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
    // Room for n bytes (at most Capacity), to be kept with Wrote.
    char* Room(std::size_t n) {
        if (n > Capacity - Used)
            Flush();
        return Buffer.get() + Used;
    }
    void Wrote(std::size_t k) { Used += k; }
    // The words one space apart, and a line feed: a phrase.
    void AppendPhrase(const std::string_view* words, std::size_t count) {
        std::size_t size = count; // the spaces and the line feed
        for (std::size_t w = 0; w < count; ++w)
            size += words[w].size();
        if (size > Capacity - Used) {
            for (std::size_t w = 0; w < count; ++w) {
                Append(words[w]);
                Append(w + 1 < count ? " " : "\n");
            }
            return;
        }
        char* out = Buffer.get() + Used;
        for (std::size_t w = 0; w < count; ++w) {
            std::memcpy(out, words[w].data(), words[w].size());
            out += words[w].size();
            *out++ = w + 1 < count ? ' ' : '\n';
        }
        Used += size;
    }
    // count lines of the word, each ended by a line feed: the first one
    // written, the others copied from it in ever larger pieces.
    void AppendLines(std::string_view word, std::uint64_t count) {
        const std::size_t line = word.size() + 1;
        if (line > Capacity / 2) {
            for (; count > 0; --count)
                AppendLine(word);
            return;
        }
        while (count > 0) {
            if (line > Capacity - Used)
                Flush();
            char* start = Buffer.get() + Used;
            std::memcpy(start, word.data(), word.size());
            start[word.size()] = '\n';
            const std::uint64_t fit = std::min<std::uint64_t>(count, (Capacity - Used) / line);
            std::uint64_t done = 1;
            while (done < fit) {
                const std::uint64_t more = std::min(done, fit - done);
                std::memcpy(start + done * line, start, more * line);
                done += more;
            }
            Used += done * line;
            count -= done;
        }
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
    bool TakesLineBytes() const override { return true; }
    char* LineRoom(std::size_t n) override { return Out.Room(n); }
    void LinesWritten(std::size_t k) override { Out.Wrote(k); }

  private:
    TOutput& Out;
};

// Keeps every hit in the window's list order, or with letters (a function
// giving a word's number of letters) longest first, ties in that order.
// Identical hits are counted rather than kept again (see THitTally).
class TSortSink : public THitSink {
  public:
    using TLetterCount = std::function<std::size_t(std::string_view)>;
    explicit TSortSink(TLetterCount letters = nullptr) : LetterCount(std::move(letters)) {}
    void Hit(std::string_view word) override { Tally.Add(word); }
    // Hits as lines, each followed by a line feed.
    void HitLines(std::string_view lines) { Tally.AddLines(lines); }
    void PrintSorted(TOutput& out) {
        Tally.Sort();
        if (!LetterCount) {
            for (std::size_t i = 0; i < Tally.GroupCount(); ++i)
                out.AppendLines(Tally.Word(i), Tally.Count(i));
            return;
        }
        std::vector<std::pair<std::size_t, std::size_t>> byLength(Tally.GroupCount());
        for (std::size_t i = 0; i < byLength.size(); ++i)
            byLength[i] = {LetterCount(Tally.Word(i)), i};
        std::stable_sort(byLength.begin(), byLength.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& entry : byLength)
            out.AppendLines(Tally.Word(entry.second), Tally.Count(entry.second));
    }

  private:
    THitTally Tally;
    TLetterCount LetterCount;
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

int UsageError(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", Program, text.c_str());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", Program);
    return 2;
}

// A whole non-negative decimal number no larger than most, else false.
bool ParseCount(const std::string& text, std::size_t most, std::size_t& value) {
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(text);
    return value <= most;
}

int Fail(const std::string& text, const std::string& path) {
    std::fprintf(stderr, "%s: %s: %s\n", Program, text.c_str(), path.c_str());
    return 2;
}

// The error line and status for what a search of dictionary raised; called
// in a catch block.
int FailWithCurrentError(const std::string& dictionary) {
    try {
        throw;
    } catch (const EInOutError& e) {
        return Fail(e.what(), dictionary);
    } catch (const TOutputError& e) {
        return Fail(e.Text, "standard output");
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory", dictionary);
    } catch (const std::exception& e) {
        return Fail(e.what(), dictionary);
    }
}

// ---- Phrase anagrams (--phrases) ----

// The options of phrase mode, as given on the command line.
struct TPhraseArgs {
    bool Phrases = false;
    bool CountOnly = false;
    bool MaxWordsGiven = false;
    TPhraseOptions Search;
};

// Takes argv[i] (and its value) when it is an option of phrase mode alone;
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
    if (name == "--phrases" && !hasValue) {
        args.Phrases = true;
        return 1;
    }
    if (name != "--max-words")
        return 0;
    if (!hasValue && i + 1 < argc) {
        value = argv[++i];
        hasValue = true;
    }
    if (!hasValue || !ParseCount(value, 100000000, args.Search.MaxWords) ||
        args.Search.MaxWords == 0) {
        return UsageError("--max-words needs a number from 1 on: " + value);
    }
    args.MaxWordsGiven = true;
    return 1;
}

// What phrase mode refuses, and its own option without it: the text of the
// usage error, or empty.
std::string PhraseModeError(const TPhraseArgs& args, const TWordModes& modes, bool blanksGiven,
                            bool sort) {
    if (!args.Phrases)
        return args.MaxWordsGiven ? "--max-words needs --phrases" : "";
    if (blanksGiven)
        return "--blanks cannot be used with --phrases";
    if (modes.HasPattern)
        return "--pattern cannot be used with --phrases";
    if (modes.Exact)
        return "--exact cannot be used with --phrases";
    if (sort)
        return "--sort cannot be used with --phrases";
    return "";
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
        // Flushed at the first phrase, then at least every 20 ms, so that a
        // reader sees phrases at once even while the search goes on. The
        // coarse clock (a few ms apart) is enough for that and is read for
        // every phrase at a fraction of the precise clock's cost.
        timespec lastFlush{};
        const auto millisSince = [](const timespec& then) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
            return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
        };
        try {
            found = search.Run([&](const std::string_view* words, std::size_t count) {
                if (args.CountOnly)
                    return true;
                out.AppendPhrase(words, count);
                if (lastFlush.tv_sec == 0 || millisSince(lastFlush) >= 20) {
                    out.Flush();
                    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &lastFlush);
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
    } catch (...) {
        return FailWithCurrentError(dictionary);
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
    bool sortByLength = false;
    bool countOnly = false;
    TWordModes modes;
    bool anyMode = false;
    bool minGiven = false;
    bool maxGiven = false;
    bool blanksGiven = false;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    TPhraseArgs phraseArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option with a value: "--name VALUE" or "--name=VALUE".
        std::string value;
        const auto takes = [&](const char* name) {
            const std::string option = name;
            if (arg.compare(0, option.size() + 1, option + "=") == 0) {
                value = arg.substr(option.size() + 1);
                return true;
            }
            if (arg != option)
                return false;
            if (i + 1 >= argc)
                throw EWordQueryError(option + " needs a value");
            value = argv[++i];
            return true;
        };
        if (!optionsEnded && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const int taken = ParsePhraseOption(argc, argv, i, phraseArgs);
            if (taken == 2)
                return 2;
            if (taken == 1)
                continue;
        }
        try {
            if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
                operands.push_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--sort") {
                sort = true;
            } else if (arg == "--sort=length") {
                sortByLength = true;
            } else if (takes("--blanks")) {
                std::size_t n = 0;
                if (!ParseCount(value, 255, n))
                    throw EWordQueryError("--blanks takes a number from 0 to 255, not '" + value +
                                          "'");
                modes.Blanks = static_cast<unsigned>(n);
                anyMode = blanksGiven = true;
            } else if (takes("--min")) {
                if (!ParseCount(value, ~std::size_t{0}, modes.MinLetters))
                    throw EWordQueryError("--min takes a number of letters, not '" + value + "'");
                anyMode = minGiven = true;
            } else if (takes("--max")) {
                if (!ParseCount(value, ~std::size_t{0}, modes.MaxLetters))
                    throw EWordQueryError("--max takes a number of letters, not '" + value + "'");
                anyMode = maxGiven = true;
            } else if (arg == "--exact") {
                modes.Exact = anyMode = true;
            } else if (takes("--pattern")) {
                modes.Pattern = value;
                modes.HasPattern = anyMode = true;
            } else if (arg == "--chars") {
                modes.Chars = anyMode = true;
            } else if (arg == "--ignore-case") {
                modes.IgnoreCase = anyMode = true;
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
        } catch (const EWordQueryError& e) {
            return UsageError(e.what());
        }
    }
    if (minGiven && maxGiven && modes.MinLetters > modes.MaxLetters)
        return UsageError("--min is more than --max");
    if (operands.empty() || operands.size() > 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string& word = operands[0];
    const std::string dictionary =
        operands.size() == 2 ? operands[1] : ExecutableFolder() + "Dict_eng.txt";
    if (const std::string error =
            PhraseModeError(phraseArgs, modes, blanksGiven, sort || sortByLength);
        !error.empty())
        return UsageError(error);
    if (phraseArgs.Phrases) {
        phraseArgs.CountOnly = countOnly;
        phraseArgs.Search.MinLetters = modes.MinLetters;
        phraseArgs.Search.MaxLetters = modes.MaxLetters;
        phraseArgs.Search.Chars = modes.Chars;
        phraseArgs.Search.IgnoreCase = modes.IgnoreCase;
        return RunPhrases(word, dictionary, phraseArgs);
    }
    // Without a mode the scan alone decides; with one, the scan runs on a
    // word that lets every possible hit through and the query decides.
    std::optional<TWordQuery> query;
    try {
        query.emplace(word, modes);
    } catch (const EWordQueryError& e) {
        return UsageError(e.what());
    }
    const std::string scanWord = anyMode ? query->ScanSource() : word;

    std::uint64_t hits = 0;
    try {
        std::unique_ptr<TDictFile> file =
            dictionary == "-" ? std::make_unique<TDictFile>(STDIN_FILENO, dictionary)
                              : std::make_unique<TDictFile>(dictionary);
        TOutput out;
        TPrintSink printSink(out);
        TCountSink countSink;
        std::optional<TSortSink> sortSink;
        if (sortByLength && !countOnly)
            sortSink.emplace([&](std::string_view w) { return query->Letters(w); });
        else if (sort && !countOnly)
            sortSink.emplace();
        THitSink& outSink = countOnly  ? static_cast<THitSink&>(countSink)
                            : sortSink ? static_cast<THitSink&>(*sortSink)
                                       : static_cast<THitSink&>(printSink);
        // The query tests the scan's hits unless the scan's bound on them
        // already is the whole test.
        const std::optional<TOutsideLimit> limit =
            anyMode ? query->OutsideLimit() : std::optional<TOutsideLimit>();
        const bool filtered = anyMode && !(limit && limit->Decides);
        TFilterSink querySink([&query](std::string_view w) { return query->Matches(w); }, outSink);
        THitSink& sink = filtered ? static_cast<THitSink&>(querySink) : outSink;
        const unsigned cores = std::thread::hardware_concurrency();
        // Standard input is read from where it stands, so only a named file
        // is split.
        if (dictionary != "-" && file->Size() >= ParallelMinBytes && cores > 1) {
            TParallelScan::TOptions options;
            options.Workers = std::min(cores, MaxWorkers);
            options.KeepHits = !countOnly;
            TParallelScan scan(scanWord, *file, options);
            if (limit)
                scan.LimitOutside(*limit);
            if (filtered) {
                // Each segment tests its hits on its own thread, with a copy
                // of the query of its own.
                scan.SetFilter([&query]() -> TParallelScan::TFilter {
                    return [own = *query](std::string_view w) { return own.Matches(w); };
                });
            }
            TProgress progress(*file);
            hits = scan.Run(
                [&](std::string_view segmentHits) {
                    if (!sortSink) {
                        out.Append(segmentHits);
                        return;
                    }
                    sortSink->HitLines(segmentHits);
                },
                [&](std::int64_t bytesDone) {
                    progress.Update(static_cast<std::uint64_t>(bytesDone));
                });
        } else {
            TWordScanner scanner(scanWord, *file);
            if (limit)
                scanner.LimitOutside(*limit);
            TProgress progress(*file);
            while (scanner.Scan(1 << 16, sink))
                progress.Update(scanner.BytesRead());
            hits = filtered ? querySink.Passed() : scanner.Hits();
        }
        if (sortSink)
            sortSink->PrintSorted(out);
        if (countOnly)
            out.Append(std::to_string(hits) + "\n");
        out.Flush();
    } catch (const std::length_error&) {
        return Fail("Too many hits to sort", dictionary);
    } catch (...) {
        return FailWithCurrentError(dictionary);
    }
    return hits > 0 ? 0 : 1;
}
