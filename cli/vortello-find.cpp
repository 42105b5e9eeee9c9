// vortello-find: the word search of VORTELLO on the command line.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
