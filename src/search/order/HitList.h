#pragma once
// THitList: a compact, sorted store for millions of hits.
//
// Words are kept as bytes in one arena of large blocks (never moved once
// written), referred to by 32-bit offsets. Words that are not fast words of the
// order (see TResultOrder) also keep their collation key, computed once, when
// they are added. The list has two parts:
//   - the sorted part, in TResultOrder order, which is what a reader sees
//     (SortedCount, At);
//   - the pending batch: words added since the last Merge, not yet in order.
// Add is O(1) amortised. Merge sorts the batch (P log P) and merges it into the
// sorted part, moving the sorted part's offsets once (O(S) memmove) and
// comparing about P log(S/P) times, so a window can merge whenever it wants to
// show new hits without re-sorting the whole list, and a command-line tool can
// add everything and merge once. Since a merge also walks the sorted part, a
// caller that merges often should wait until the batch is a fair share of the
// list or some time has passed (a tenth of a second, say); the total cost then
// stays close to one sort.
//
// Use: Add(word) for every hit; Merge(); then At(0) .. At(SortedCount() - 1).
//
// Memory: for words of a-z in a locale with the fast path, each hit costs its
// bytes plus about 17 bytes (a one-byte length header, and in the sorted part
// a 4-byte offset beside the word's first 8 bytes as a key, which merges
// compare instead of the arena), plus a transient 12 bytes per entry while the
// sorted array grows. During Merge, sorting the pending batch takes at most 32
// bytes per pending entry plus 10 MiB more (the fast words' first bytes beside
// their offsets, or a table that counts identical words, and the keys). Other words also carry
// their collation key (in UTF-8 locales about eight bytes per letter). The arena holds at most 4
// GiB; Add throws std::length_error beyond that.
//
// Not thread safe; one list belongs to one thread.

#include "search/order/ResultOrder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class THitList {
  public:
    explicit THitList(TResultOrder order = TResultOrder());
    ~THitList();
    THitList(const THitList&) = delete;
    THitList& operator=(const THitList&) = delete;

    const TResultOrder& Order() const { return Collation; }

    // Appends a hit to the pending batch; any bytes, zero bytes included.
    void Add(std::string_view word);

    // Puts the pending batch in order without merging it; PendingAt then
    // reads it in that order. Merge does this itself when needed.
    void SortPending();

    // Merges the pending batch into the sorted part; the batch is then empty.
    // When newRows is given it receives, ascending, the index in the sorted
    // part of every entry that was pending (in the batch's sorted order), so a
    // view can tell where its old rows went: old row r moves down by the
    // number of k with newRows[k] - k <= r.
    void Merge(std::vector<std::size_t>* newRows = nullptr);

    // Entries in order; i < SortedCount(). The view lives until Clear.
    std::string_view At(std::size_t i) const { return Bytes(Sorted[i].Ref); }
    // Asks for entry i's bytes to be brought into the cache, for a reader
    // that reads entries in an order the arena does not keep (the sorted
    // order of words added in another): a few entries ahead of At, it
    // hides most of the wait for memory. Nothing past the sorted part.
    void Prefetch(std::size_t i) const {
        if (i < Sorted.size()) {
            __builtin_prefetch(Address(Sorted[i].Ref));
        }
    }
    // Entries of the pending batch; j < PendingCount(). In order after
    // SortPending, until the next Add.
    std::string_view PendingAt(std::size_t j) const { return Bytes(Pending[j]); }

    std::size_t SortedCount() const { return Sorted.size(); }
    std::size_t PendingCount() const { return Pending.size(); }
    std::size_t TotalCount() const { return Sorted.size() + Pending.size(); }
    // Sum of the lengths of all hits.
    std::uint64_t TotalBytes() const { return ByteTotal; }

    // Forgets every hit and gives the memory back.
    void Clear();

  private:
    using TRef = std::uint32_t;
    // An entry with a key that places fast words as far as their first
    // eight bytes tell (see KeyOfFast); 0 for keyed words. Twelve bytes, in
    // three halves, for the memory of long lists.
    struct TKeyed {
        std::uint32_t KeyHigh;
        std::uint32_t KeyLow;
        TRef Ref;
    };
    class TKeyedLess;
    struct TEntry {
        std::string_view Word;
        std::string_view Key; // empty for fast words
        bool Slow = false;
    };
    class TLess;
    struct TGroup;

    TRef Allocate(std::size_t size);
    const unsigned char* Address(TRef ref) const {
        return Blocks[ref >> BlockBits].get() + (ref & (BlockSize - 1));
    }
    TEntry Decode(TRef ref) const;
    std::string_view Bytes(TRef ref) const { return Decode(ref).Word; }
    template <class T, class TOrder>
    static void MergeInto(std::vector<T>& into, std::size_t sortedCount, const std::vector<T>& from,
                          TOrder& less, std::vector<std::size_t>* newRows);
    // Merges sorted b into sorted a[0, na), which has room for nb more.
    template <class T, class TOrder>
    static void MergeRuns(T* a, std::size_t na, const T* b, std::size_t nb, TOrder& less,
                          std::vector<std::size_t>* newRowsDescending);
    // Sorts fast words (byte order) into out, with their keys.
    void SortByBytes(const TRef* first, std::size_t n, TLess& less, TKeyed* out) const;
    // The first bytes and length of a fast word, as SortByBytes compares them.
    void FastKey(TRef ref, std::uint64_t& hi, std::uint32_t& lo) const;
    // Counts identical words: out gets one entry per distinct word of up to
    // 11 bytes and one per longer word, unless most words are distinct
    // (false).
    bool GroupRepeats(const TRef* first, std::size_t n, std::vector<TGroup>& out) const;

    static constexpr unsigned BlockBits = 22; // 4 MiB blocks, 1024 of them
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockBits;
    static constexpr std::size_t MaxBlocks = std::size_t(1) << (32 - BlockBits);
    // Readable bytes past the end of every block, for loads of a word's
    // first bytes that run past its end.
    static constexpr std::size_t KeySlack = 16;

    TResultOrder Collation;
    // Block i holds offsets [i * BlockSize, (i + 1) * BlockSize); an entry
    // longer than a block gets a block of its own and the slots after it stay
    // empty, so every offset still names its block by its high bits.
    std::vector<std::unique_ptr<unsigned char[]>> Blocks;
    std::size_t Used = 0; // bytes used in the last block
    // The sorted part keeps every entry's key beside it: a merge then
    // compares within this array rather than through the arena.
    std::vector<TKeyed> Sorted;
    std::vector<TRef> Pending;
    bool PendingSorted = true;
    // After SortPending: the pending batch in order, with its keys.
    std::vector<TKeyed> PendingKeyed;
    std::uint64_t ByteTotal = 0;
    std::string KeyScratch;
};
