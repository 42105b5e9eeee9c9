#pragma once
// THitTally: every hit of a search, to be read once in the result order, with
// identical words counted instead of kept again. `vortello-find --sort` reads
// tens of megabytes of hits in which the same words come back again and again
// (a dictionary that holds another several times, a word list taken from
// running text); keeping each distinct word once and a count beside it saves
// the memory of the copies and the time of sorting them.
//
// Words of up to 15 bytes are counted in a hash table while they repeat: it
// gives up once the distinct words pass 65536 plus a sixteenth of the hits
// (fewer than about sixteen copies of a word on average), adds the copies it
// had counted to the list and keeps every later hit as THitList does. Longer
// words are always kept as they come.
//
// Use: Add or AddLines for every hit; Sort once; then Word(i) and Count(i)
// for i < GroupCount(), in order. Identical words that were counted form one
// group; a word kept as it came forms a group of its own (Count 1), so equal
// groups may follow each other. A reader that shows the hits while they come
// (the window) calls Merge instead, as often as it likes: the groups and
// their counts then hold every hit added before it, until the next Merge.
//
// Memory: the THitList of the words kept (see there), plus while counting a
// table of 24 bytes per slot, fewer than three slots per distinct word: below
// 4 MiB plus 4 bytes per hit (half as much again while the table grows), and
// in practice far less than keeping the copies.
//
// Not thread safe; one tally belongs to one thread.

#include "search/order/HitList.h"
#include "search/order/RepeatTable.h"
#include "search/order/ResultOrder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class THitTally {
  public:
    explicit THitTally(TResultOrder order = TResultOrder());

    // One hit; any bytes.
    void Add(std::string_view word);
    // Hits as lines: every word followed by a line feed (what TParallelScan
    // hands over). Text after the last line feed is one more word.
    void AddLines(std::string_view lines);

    // Puts every hit added so far in its group, in order; hits may be added
    // after it. When newGroups is given, it receives what THitList::Merge
    // gives: where the groups that are new now stand, ascending. A word
    // counted before stays in its group; once counting gives up, its copies
    // become groups of their own, right after it.
    void Merge(std::vector<std::size_t>* newGroups = nullptr);
    // Merge, for a reader that reads once: no Add after it.
    void Sort();
    // Forgets every hit and gives the memory back.
    void Clear();

    std::size_t GroupCount() const { return List.SortedCount(); }
    std::string_view Word(std::size_t i) const { return List.At(i); }
    // See THitList::Prefetch.
    void Prefetch(std::size_t i) const { List.Prefetch(i); }
    // The hits in group i, as of the last Merge.
    std::uint64_t Count(std::size_t i) const { return Counts.empty() ? 1 : Counts[i]; }
    // Whether a group may hold more than one hit (else each holds one).
    bool Grouped() const { return !Counts.empty(); }
    // Hits added so far, those in the groups and those added since.
    std::uint64_t TotalCount() const { return Total; }
    std::uint64_t MergedCount() const { return Merged; }
    std::uint64_t PendingCount() const { return Total - Merged; }
    // Whether repeats are still being counted (false once it gave up).
    bool Counting() const { return CountingOn; }

  private:
    // Key: a short word's bytes zero-padded to 15, then its length.
    struct TSlot {
        TRepeatKey Key{0, 0};
        std::uint64_t Count = 0; // 0: empty
    };
    static constexpr std::size_t MaxCounted = 15;

    static bool KeyOf(std::string_view word, TRepeatKey& key);
    void AddKey(const TRepeatKey& key, std::uint64_t hash, std::string_view word);
    void GiveUp();
    // Counts the lines from p on while they are short words and at least 16
    // bytes remain; returns where it stopped.
    const char* CountShortLines(const char* p, const char* end);

    THitList List;
    bool CountingOn = true;
    TRepeatTable<TSlot> Table;
    std::uint64_t Total = 0;
    std::uint64_t Merged = 0;
    std::vector<std::uint64_t> Counts; // by group, as of the last Merge, while counting
};
