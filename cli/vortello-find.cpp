// vortello-find: the word search of VORTELLO on the command line.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "Version.h"
#include "cli/FindArgs.h"
#include "cli/FindSearch.h"
#include "cli/Meaning.h"
#include "cli/Output.h"
#include "search/meanings/Meanings.h"
#include "search/scan/DictScan.h"
#include "search/scan/InOutError.h"
#include "search/words/Commonness.h"

namespace {

std::string ExecutableFolder() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) {
        return "./";
    }
    path.resize(static_cast<std::size_t>(n));
    return path.substr(0, path.find_last_of('/') + 1);
}

int ReportUsageError(const TFindArgs& args) {
    if (!args.Error.empty()) {
        std::fprintf(stderr, "%s: %s\n", FindProgram, args.Error.c_str());
    }
    if (args.ShowUsage) {
        std::fputs(FindUsageText().c_str(), stderr);
    } else {
        std::fprintf(stderr, "Try '%s --help' for more information.\n", FindProgram);
    }
    return 2;
}

int Fail(const std::string& text, const std::string& path) {
    std::fprintf(stderr, "%s: %s: %s\n", FindProgram, text.c_str(), path.c_str());
    return 2;
}

// The error line and status for what a search of dictionary raised; called
// in a catch block.
int FailWithCurrentError(const std::string& dictionary, bool wordMode) {
    try {
        throw;
    } catch (const EInOutError& e) {
        return Fail(e.what(), dictionary);
    } catch (const TOutputError& e) {
        // A reader that goes away (a closed pipe) has all it wanted.
        if (e.Text == OutputErrorText(EPIPE)) {
            return 0;
        }
        return Fail(e.Text, "standard output");
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory", dictionary);
    } catch (const std::length_error& e) {
        // Only the sorted list of single words grows without a bound.
        return Fail(wordMode ? "Too many hits to sort" : e.what(), dictionary);
    } catch (const std::exception& e) {
        return Fail(e.what(), dictionary);
    }
}

std::unique_ptr<TDictFile> OpenDictionary(const std::string& dictionary) {
    if (dictionary == "-") {
        return std::make_unique<TDictFile>(STDIN_FILENO, dictionary);
    }
    return std::make_unique<TDictFile>(dictionary);
}

// The dictionary's commonness under the search's folding; 0, or the exit
// status of the error reported.
int LoadCommonness(const std::string& dictionary, const TSearchOptions& search,
                   std::optional<TCommonness>& commonness) {
    if (dictionary == "-") {
        std::fprintf(stderr, "%s: %s\n", FindProgram,
                     "standard input has no commonness data (a .common file beside a "
                     "dictionary file)");
        return 2;
    }
    const std::string path = CommonnessFileOf(dictionary);
    try {
        std::optional<TCommonnessList> list = ReadCommonnessFile(path);
        // An English list without a file of its own is graded by scowl's
        // lists where Debian installs them.
        const bool english = DictionaryLanguage(dictionary) == "eng";
        if (!list && english) {
            list = ReadScowlCommonness(ScowlFolder);
        }
        if (!list) {
            std::fprintf(stderr,
                         "%s: No commonness data for %s: no file %s (word<TAB>level lines)%s\n",
                         FindProgram, dictionary.c_str(), path.c_str(),
                         english ? ", and the Debian package scowl is not installed" : "");
            return 2;
        }
        commonness.emplace(*list, WordModesOf(search));
    } catch (const ECommonnessError& e) {
        std::fprintf(stderr, "%s: %s\n", FindProgram, e.what());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The scan's buffers are a few MiB each (scanner buffers, a split scan's
    // hit buffers, the sorted list's blocks); kept on the heap, a freed one
    // hands its pages to the next instead of those being mapped and faulted
    // in afresh.
    ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);

    TFindContext context;
    context.DefaultLetters = LocaleLetterMode();
    context.AlphabetDir = ExecutableFolder();
    const TFindArgs args = ParseFindArgs(std::vector<std::string>(argv + 1, argv + argc), context);
    switch (args.Action) {
    case TFindAction::Help:
        std::fputs(FindUsageText().c_str(), stdout);
        return 0;
    case TFindAction::Version:
        std::printf("%s %s\n", FindProgram, VORTELLO_VERSION);
        return 0;
    case TFindAction::UsageError:
        return ReportUsageError(args);
    case TFindAction::Search:
        break;
    }
    // A closed pipe is told by the write's error, not by a signal, whatever
    // the disposition this process was started with: both searches then end
    // alike. So is a write past the file size limit (ulimit -f), which is
    // then an error of its own ("File too large") and not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string dictionary =
        args.Dictionary.empty() ? ExecutableFolder() + "Dict_eng.txt" : args.Dictionary;
    if (args.Meaning) {
        return RunMeaning(args.Search.Word, dictionary);
    }
    const TSearchOptions& search = args.Search;
    std::optional<TCommonness> commonness;
    const TFindOutput& output = args.Output;
    if (output.CommonAtMost || output.Sort == TSortOrder::Common || output.Commonness) {
        const int status = LoadCommonness(dictionary, search, commonness);
        if (status != 0) {
            return status;
        }
    }
    std::uint64_t found = 0;
    try {
        const std::unique_ptr<TDictFile> file = OpenDictionary(dictionary);
        found = search.Phrases ? RunPhrases(*file, dictionary == "-", search, output)
                               : RunWords(*file, dictionary == "-", search, output,
                                          commonness ? &*commonness : nullptr);
    } catch (...) {
        return FailWithCurrentError(dictionary, !search.Phrases);
    }
    return found > 0 ? 0 : 1;
}
