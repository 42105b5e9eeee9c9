#pragma once
// Phrase anagrams: every multiset of dictionary entries whose letters
// together are exactly the letters of a source phrase.
//
// Spaces in the source separate its words and are not letters. An entry is
// a candidate when it is not empty, holds no space, and its letters are a
// part of the source's; each distinct entry is a candidate once, in the
// order of its first line in the dictionary. Phrases come out in the order
// of that candidate list: a phrase is the list of its words' positions
// there, never decreasing, and phrases follow in lexicographic order of
// those lists. So a word may repeat ("a a") and each multiset comes once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "search/words/Alphabet.h"
#include "search/words/Letters.h"

class TDictFile;

struct TPhraseOptions {
    // At most this many words a phrase; 0: no limit.
    std::size_t MaxWords = 0;
    // Each word has at least / at most this many letters.
    std::size_t MinLetters = 0;
    std::size_t MaxLetters = ~std::size_t{0};
    // Letters and their case folding are those of the word modes
    // (search/Letters.h). Chars: letters are the characters of UTF-8 text
    // instead of bytes; a byte that is not part of a valid sequence is a
    // letter of its own.
    bool Chars = false;
    // ASCII letters fold in byte mode; with Chars, every character takes
    // Unicode simple case folding.
    bool IgnoreCase = false;
    // Letters are this alphabet's tiles (Chars and IgnoreCase then do not
    // apply): each word of the source and each entry is cut into tiles, and
    // an entry that cannot be played is no candidate.
    std::shared_ptr<const TAlphabet> Alphabet;
};

// The source's letters and the candidates, as the search collects them and
// the walk over phrases reads them.
struct TPhraseCandidates {
    // How often each distinct (folded) letter of the source occurs, by the
    // letter's slot, and all of them together.
    std::vector<std::uint32_t> LetterCount;
    std::size_t LetterTotal = 0;
    // Each candidate: the entry, its letter counts by slot, its letters.
    std::vector<std::string> Words;
    std::vector<std::vector<std::uint32_t>> WordCounts;
    std::vector<std::uint32_t> WordLetters;
};

class TPhraseSearch {
  public:
    // Called with the words of each phrase; returning false ends the search.
    using TEmit = std::function<bool(const std::string_view* words, std::size_t count)>;

    // Asked now and then while the dictionary is read and while the search
    // runs, whether or not phrases come; returning false ends the search
    // there. A window runs its events in it and so stays answerable.
    using TPoll = std::function<bool()>;
    // About how much work (entries tested, lines read) between two polls: a
    // fraction of a millisecond.
    static constexpr std::int64_t PollWork = 1 << 16;

    // Raises EWordQueryError when a word of the source cannot be played in
    // the alphabet.
    TPhraseSearch(std::string_view source, const TPhraseOptions& options);

    // Sets the poll; none (the default) costs nothing.
    void SetPoll(TPoll poll) { Poll = std::move(poll); }
    // Whether the poll ended the search.
    bool Stopped() const { return PollStopped; }

    // Collects the candidates from the dictionary, with its line rules;
    // stops early when the poll says so. With workers, a file read from its
    // first byte is read on that many threads (see ParallelScanWorkers),
    // the candidates kept in the same order.
    void ReadDictionary(TDictFile& file, unsigned workers = 0);
    // Offers one entry as a candidate (tests and ReadDictionary).
    void AddEntry(std::string_view entry);

    // Runs the search; returns the number of phrases emitted. Throws
    // std::runtime_error when the source has more different letters than
    // the packed counts hold (see PackedWords).
    std::uint64_t Run(const TEmit& emit);

    // The letters the source holds, spaces aside.
    std::size_t SourceLetters() const { return Collected.LetterTotal; }
    std::size_t Candidates() const { return Collected.Words.size(); }
    // The 64-bit words the source's letter counts take packed; Run handles
    // up to 64 of them.
    std::size_t PackedWords() const;

  private:
    // The folded letters of text into Scratch; false when it cannot be
    // played in the alphabet.
    bool DecodeFolded(std::string_view text);
    // The scan's byte pool with an alphabet: every byte that may write a
    // tile of the source, as often as a candidate's bytes may hold it.
    void AlphabetScanPool();
    // The slot of a folded letter of the source, or -1.
    std::int32_t SlotOf(TLetter folded) const;

    TPhraseOptions Options;
    TPoll Poll;
    bool PollStopped = false;
    // The distinct (folded) letters of the source: letters below 256 find
    // their slot in ByteSlot, the others in LetterSlot.
    std::int32_t ByteSlot[256];
    std::unordered_map<TLetter, std::int32_t> LetterSlot;
    TPhraseCandidates Collected;
    // The byte pool the dictionary scan uses as a first, loose filter.
    std::string ScanPool;
    std::unordered_set<std::string> Seen; // to drop repeated entries
    std::vector<TLetter> Scratch;
    std::vector<std::uint32_t> ScratchCounts;
};
