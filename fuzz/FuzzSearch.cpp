// Random dictionaries and source words through the reader, the scanner and
// vortello-find's split scan, every hit and the line count compared with the
// plain model.
//
// Input: byte 0 picks the source word's length, byte 1 the read buffer size
// and the split scan's segment size (so that lines straddle buffers and
// segments), byte 2 the number of lines per scan step; then the source word,
// then the dictionary. fuzz/corpus/search holds seeds with lines longer than
// a buffer and a segment.
//
// The same input also picks vortello-find's word modes (blanks, lengths,
// exact, a pattern, characters, case folding, a game alphabet) from a hash
// of its bytes, so the seeds keep their layout, and byte 2's low bit each
// word once: the program's word search on those options, on the calling
// thread and split on one and two workers, must find what the plain model
// of the modes finds, and with an alphabet score each hit as the model does. The
// alphabet is one of those in lang/, or a small one made here with a tile
// of two letters and a fold onto tiles.
//
// Phrase anagrams (options from another hash of the input) of the source's
// first few bytes, from the same dictionary, must be the plain model's
// phrases in the model's order. The source is cut short and the phrases
// capped so that the model's brute force stays quick.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "Unit_Data/Unit_Alphabets.h"
#include "search/WordSearch.h"
#include "search/phrases/PhraseAnagrams.h"
#include "search/scan/DictScan.h"
#include "search/scan/ParallelScan.h"
#include "search/words/WordModes.h"
#include "support/PlainModel.h"
#include "support/QueryCollect.h"

namespace {

class TCollect : public THitSink {
  public:
    void Hit(std::string_view word) override { Hits.emplace_back(word); }
    std::vector<std::string> Hits;
};

[[noreturn]] void Mismatch(const char* what) {
    std::fprintf(stderr, "scanner and plain model differ: %s\n", what);
    std::abort();
}

// Choices drawn from the bits of a hash of the input (FNV-1a from a seed),
// so the same input always makes the same choices.
class THashPick {
  public:
    THashPick(const std::uint8_t* data, std::size_t size, std::uint64_t seed) : Hash(seed) {
        for (std::size_t i = 0; i < size; ++i) {
            Hash = (Hash ^ data[i]) * 0x100000001B3ull;
        }
    }
    // A number below n.
    unsigned operator()(unsigned n) {
        const auto v = static_cast<unsigned>(Hash % n);
        Hash /= n;
        return v;
    }

  private:
    std::uint64_t Hash;
};

// An alphabet picked by the hash: one of lang/'s, read once, or a small
// one whose tile of two letters may begin with a tile of one (CH after C) or
// end in one, with values and a fold of the hash's choosing.
std::shared_ptr<const TAlphabet> PickAlphabet(THashPick& take) {
    static const std::vector<std::shared_ptr<const TAlphabet>> Shipped = [] {
        std::vector<std::shared_ptr<const TAlphabet>> list;
        for (const char* file :
             {"Alphabet_English.ini", "Alphabet_German.ini", "Alphabet_French.ini",
              "Alphabet_Spanish.ini", "Alphabet_Russian.ini"}) {
            list.push_back(std::make_shared<const TAlphabet>(
                ReadAlphabetFile(std::string(VORTELLO_LANG_DIR "/") + file)));
        }
        return list;
    }();
    const unsigned pick = take(static_cast<unsigned>(Shipped.size()) + 3);
    if (pick < Shipped.size()) {
        return Shipped[pick];
    }
    static const char* const Single[] = {"A", "B", "C", "D", "E", "O", "S", "\xc3\x84"};
    static const char* const Double[] = {"CD", "AB", "EE", "DC",
                                         "\xc3\x84"
                                         "A"};
    static const std::pair<const char*, const char*> Folds[] = {
        {"$", "AB"}, {"\xc3\x9f", "SS"}, {"\xc5\x93", "OE"}, {"7", "D"}, {"\xc3\xa9", "EE"}};
    TAlphabetDefinition definition;
    definition.Name = "Small";
    for (const char* tile : Single) {
        definition.Tiles.emplace_back(tile, static_cast<int>(take(10)));
    }
    definition.Tiles.emplace_back(Double[take(sizeof Double / sizeof Double[0])],
                                  static_cast<int>(take(10)));
    const auto& fold = Folds[take(sizeof Folds / sizeof Folds[0])];
    definition.Folds.emplace_back(fold.first, fold.second);
    definition.FoldAccents = take(2) == 0;
    return std::make_shared<const TAlphabet>(definition);
}

// Modes picked by the bits of a hash of the input.
Plain::TModes PickModes(const std::uint8_t* data, std::size_t size) {
    THashPick take(data, size, 1469598103934665603ull);
    static const char* const Globs[] = {"*",    "?*", "*a*",     "[!a]*",      "[a-z]?*",
                                        "\\?*", "*?", "[\\]x]*", "*\xc3\xa9*", "?"};
    Plain::TModes m;
    m.Blanks = take(4) == 0 ? take(256) : take(3);
    m.MinLetters = take(2) == 0 ? take(6) : 0;
    m.MaxLetters = take(2) == 0 ? take(8) : ~std::size_t{0};
    if (m.MaxLetters < m.MinLetters) {
        m.MaxLetters = m.MinLetters;
    }
    m.Exact = take(4) == 0;
    m.HasPattern = take(2) == 0;
    m.Pattern = Globs[take(sizeof Globs / sizeof Globs[0])];
    m.Chars = take(2) == 0;
    m.IgnoreCase = take(2) == 0;
    if (take(3) == 0) {
        m.Alphabet = PickAlphabet(take);
    }
    return m;
}

// Phrase options picked by the bits of another hash of the input.
Plain::TPhraseModes PickPhraseModes(const std::uint8_t* data, std::size_t size) {
    THashPick take(data, size, 0x84222325CBF29CE4ull);
    Plain::TPhraseModes m;
    m.MaxWords = take(5);
    m.MinLetters = take(3) == 0 ? take(4) : 0;
    m.MaxLetters = take(3) == 0 ? take(6) : ~std::size_t{0};
    m.Chars = take(2) == 0;
    m.IgnoreCase = take(2) == 0;
    // Sometimes the search is ended early by its reader.
    m.Most = take(4) == 0 ? 1 + take(20) : 2000;
    return m;
}

// The phrases of source from the dictionary in fd, up to m.most of them.
std::vector<std::string> SearchPhrases(int fd, const std::string& source,
                                       const Plain::TPhraseModes& m) {
    ::lseek(fd, 0, SEEK_SET);
    TDictFile file(fd, "dict");
    TPhraseSearch search(source, ToPhraseOptions(m));
    search.ReadDictionary(file);
    std::uint64_t found = 0;
    const std::vector<std::string> phrases = CollectPhrases(search, found, m.Most);
    if (found != phrases.size()) {
        Mismatch("phrase count");
    }
    return phrases;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::size_t sourceLength = std::min<std::size_t>(data[0] % 80, size - 3);
    const std::size_t bufferSize = 64 * (1 + data[1] % 8);
    const std::uint64_t step = data[2] == 0 ? ~std::uint64_t{0} : data[2];
    const std::string source(reinterpret_cast<const char*>(data + 3), sourceLength);
    const std::string dict(reinterpret_cast<const char*>(data + 3 + sourceLength),
                           size - 3 - sourceLength);

    const int fd = ::memfd_create("dict", 0);
    if (fd < 0) {
        std::abort();
    }
    if (!dict.empty() &&
        ::write(fd, dict.data(), dict.size()) != static_cast<ssize_t>(dict.size())) {
        std::abort();
    }
    ::lseek(fd, 0, SEEK_SET);

    TCollect sink;
    std::uint64_t lines = 0;
    {
        TDictFile file(fd, "dict");
        TWordScanner scanner(source, file, bufferSize);
        for (;;) {
            const std::uint64_t before = scanner.Lines();
            const bool more = scanner.Scan(step, sink);
            const std::uint64_t read = scanner.Lines() - before;
            if (read > step || (more && read != step)) {
                Mismatch("lines per step");
            }
            if (!more) {
                break;
            }
        }
        lines = scanner.Lines();
        if (scanner.Hits() != sink.Hits.size()) {
            Mismatch("hit count");
        }

        // Once more on the same scanner, started over after a partial scan.
        ::lseek(fd, 0, SEEK_SET);
        TDictFile again(fd, "dict");
        scanner.Restart(again);
        TCollect first;
        scanner.Scan(step, first);
        ::lseek(fd, 0, SEEK_SET);
        TDictFile third(fd, "dict");
        scanner.Restart(third);
        TCollect second;
        while (scanner.Scan(~std::uint64_t{0}, second)) {
        }
        if (second.Hits != sink.Hits || scanner.Lines() != lines) {
            Mismatch("scan after a restart");
        }
    }

    // The split scan, in segments of 16 to 128 bytes on two threads.
    std::string splitHits;
    std::uint64_t splitCount = 0;
    {
        ::lseek(fd, 0, SEEK_SET);
        TDictFile file(fd, "dict");
        const std::int64_t segmentBytes = 16 * (1 + data[1] / 8 % 8);
        TParallelScan split(source, file, {2, segmentBytes, true});
        splitCount =
            split.Run([&](std::string_view hits) { splitHits += hits; }, [](std::int64_t) {});
    }
    ::close(fd);

    const Plain::TScanResult expected = Plain::Scan(dict, source);
    if (lines != expected.Lines) {
        Mismatch("line count");
    }
    if (sink.Hits != expected.Hits) {
        Mismatch("hits");
    }
    std::string joined;
    for (const std::string& hit : expected.Hits) {
        joined += hit + "\n";
    }
    if (splitCount != expected.Hits.size() || splitHits != joined) {
        Mismatch("split scan");
    }

    // The word modes: the scan on the query's word, then the query.
    const Plain::TModes m = PickModes(data, size);
    std::optional<TWordQuery> modeQuery;
    try {
        modeQuery.emplace(source, ToModes(m));
    } catch (const EWordQueryError&) {
    }
    // With an alphabet the query refuses a word it cannot cut and a pattern
    // letter that is no tile; the modes picked are otherwise always taken.
    std::vector<TTile> sourceTiles;
    const bool taken =
        !m.Alphabet || (m.Alphabet->Cut(source, sourceTiles) &&
                        (!m.HasPattern || Plain::TilePattern(m.Pattern, *m.Alphabet)));
    if (modeQuery.has_value() != taken) {
        Mismatch("word query refused or taken");
    }
    if (!modeQuery) {
        return 0;
    }
    const TWordQuery& query = *modeQuery;
    const int modeFd = ::memfd_create("dict", 0);
    if (modeFd < 0) {
        std::abort();
    }
    if (!dict.empty() &&
        ::write(modeFd, dict.data(), dict.size()) != static_cast<ssize_t>(dict.size())) {
        std::abort();
    }
    // The program's word search on the options a front end would fill in,
    // on this thread and split on one and two workers, each word once or
    // not.
    const bool unique = (data[2] & 1) != 0;
    const std::vector<std::string> modelHits = Plain::Scan(dict, source, m).Hits;
    const std::vector<std::string> expectedHits = unique ? FirstOfEach(modelHits) : modelHits;
    std::vector<std::string> modeHits;
    for (const unsigned workers : {0u, 1u, 2u}) {
        TWordSearchPace pace;
        pace.Workers = workers;
        pace.ShareBytes = 16 * (1 + data[1] / 8 % 8);
        pace.BufferBytes = bufferSize;
        pace.SliceLines = step;
        const TWordSearchResult result = WordSearchHits(modeFd, ToOptions(source, m, unique), pace);
        if (result.Hits != expectedHits || result.HitCount != expectedHits.size()) {
            Mismatch("hits with word modes");
        }
        if (workers == 0 && result.Lines != lines) {
            Mismatch("line count with word modes");
        }
        modeHits = result.Hits;
    }
    if (m.Alphabet) {
        for (const std::string& hit : modeHits) {
            if (query.Score(hit) != Plain::TileScore(source, hit, *m.Alphabet)) {
                Mismatch("score");
            }
        }
    }

    // Phrase anagrams of at most ten bytes of the source.
    const Plain::TPhraseModes pm = PickPhraseModes(data, size);
    const std::string phraseSource = source.substr(0, 10);
    if (SearchPhrases(modeFd, phraseSource, pm) != Plain::Phrases(dict, phraseSource, pm)) {
        Mismatch("phrases");
    }
    ::close(modeFd);
    return 0;
}
