#include "search/order/HitList.h"

#include "search/order/RepeatTable.h"
#include "search/scan/LargeBuffer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

// An entry in the arena: a varint header (length * 2 + 1 when a collation key
// follows), for keyed entries a varint key length, the word's bytes, the key.
// Lowercase words in a fast-path locale thus cost one byte over their own.

namespace {

std::size_t VarintSize(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

unsigned char* PutVarint(unsigned char* p, std::uint64_t v) {
    while (v >= 0x80) {
        *p++ = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<unsigned char>(v);
    return p;
}

std::uint64_t GetVarint(const unsigned char*& p) {
    std::uint64_t v = 0;
    unsigned shift = 0;
    while (*p & 0x80) {
        v |= std::uint64_t(*p++ & 0x7f) << shift;
        shift += 7;
    }
    v |= std::uint64_t(*p++) << shift;
    return v;
}

} // namespace

// The order on arena offsets. A fast word compared with a keyed word needs its
// key; that key is computed on the spot and kept for the next comparison,
// which during a merge is usually against the same word.
class THitList::TLess {
  public:
    explicit TLess(const THitList& list) : List(list) {}

    bool operator()(TRef a, TRef b) {
        const TEntry ea = List.Decode(a);
        const TEntry eb = List.Decode(b);
        if (!ea.Slow && !eb.Slow) {
            return TResultOrder::CompareBytes(ea.Word, eb.Word) < 0;
        }
        const std::string_view ka = ea.Slow ? ea.Key : KeyOf(0, a, ea.Word);
        const std::string_view kb = eb.Slow ? eb.Key : KeyOf(1, b, eb.Word);
        const int c = TResultOrder::CompareKeys(ka, kb);
        return c != 0 ? c < 0 : TResultOrder::CompareBytes(ea.Word, eb.Word) < 0;
    }

  private:
    std::string_view KeyOf(int slot, TRef ref, std::string_view word) {
        if (!Valid[slot] || Ref[slot] != ref) {
            Key[slot].clear();
            List.Collation.AppendCollationKey(word, Key[slot]);
            Ref[slot] = ref;
            Valid[slot] = true;
        }
        return Key[slot];
    }

    const THitList& List;
    TRef Ref[2] = {0, 0};
    bool Valid[2] = {false, false};
    std::string Key[2];
};

THitList::THitList(TResultOrder order) : Collation(std::move(order)), Used(BlockSize) {}

THitList::~THitList() = default;

THitList::TRef THitList::Allocate(std::size_t size) {
    if (Used + size <= BlockSize) {
        const TRef ref = static_cast<TRef>(((Blocks.size() - 1) << BlockBits) | Used);
        Used += size;
        return ref;
    }
    const std::size_t slots = size <= BlockSize ? 1 : (size + BlockSize - 1) / BlockSize;
    if (Blocks.size() + slots > MaxBlocks) {
        throw std::length_error("too many hits to keep: the list holds at most 4 GiB");
    }
    const TRef ref = static_cast<TRef>(Blocks.size() << BlockBits);
    // Left uninitialised on purpose: pages of a block cost memory only once
    // entries are written to them.
    Blocks.emplace_back(new unsigned char[std::max(size, BlockSize) + KeySlack]);
    Blocks.resize(Blocks.size() + slots - 1);
    Used = size <= BlockSize ? size : BlockSize;
    return ref;
}

void THitList::Add(std::string_view word) {
    const bool slow = !Collation.IsFastWord(word);
    KeyScratch.clear();
    if (slow) {
        Collation.AppendCollationKey(word, KeyScratch);
    }
    const std::uint64_t header = (std::uint64_t(word.size()) << 1) | (slow ? 1 : 0);
    std::size_t size = VarintSize(header) + word.size();
    if (slow) {
        size += VarintSize(KeyScratch.size()) + KeyScratch.size();
    }
    const TRef ref = Allocate(size);
    unsigned char* p = Blocks[ref >> BlockBits].get() + (ref & (BlockSize - 1));
    p = PutVarint(p, header);
    if (slow) {
        p = PutVarint(p, KeyScratch.size());
    }
    if (!word.empty()) {
        std::memcpy(p, word.data(), word.size());
    }
    if (slow && !KeyScratch.empty()) {
        std::memcpy(p + word.size(), KeyScratch.data(), KeyScratch.size());
    }
    Pending.push_back(ref);
    PendingSorted = false;
    ByteTotal += word.size();
}

THitList::TEntry THitList::Decode(TRef ref) const {
    const unsigned char* p = Address(ref);
    const std::uint64_t header = GetVarint(p);
    TEntry entry;
    entry.Slow = (header & 1) != 0;
    const std::size_t length = static_cast<std::size_t>(header >> 1);
    std::size_t keyLength = 0;
    if (entry.Slow) {
        keyLength = static_cast<std::size_t>(GetVarint(p));
    }
    entry.Word = std::string_view(reinterpret_cast<const char*>(p), length);
    if (entry.Slow) {
        entry.Key = std::string_view(reinterpret_cast<const char*>(p) + length, keyLength);
    }
    return entry;
}

namespace {

// A fast word's place in byte order, as far as its first bytes tell:
// Hi holds bytes 0 to 7 and Lo bytes 8 to 10, zero-padded, big-endian, then
// the length capped at FullKeyLength + 1. A zero-padded key with its length never
// contradicts byte order ("shorter first" included); for words of up to
// FullKeyLength bytes it is the whole word, so equal keys mean equal words.
// Longer words with equal keys are compared in the arena.
constexpr std::size_t FullKeyLength = 11;

// Counting identical words (TRepeatTable) starts to pay from this many on;
// fewer are sorted at once.
constexpr std::size_t FreeGroups = std::size_t(1) << 16;

// Buckets of a large batch: the first two bytes.
constexpr std::size_t BucketCount = std::size_t(1) << 16;

std::size_t Bucket(std::uint64_t hi) {
    return static_cast<std::size_t>(hi >> 48);
}

struct TFastKey {
    std::uint64_t Hi;
    std::uint32_t Lo;
    std::uint32_t Ref;
};

bool IsWholeWord(std::uint32_t lo) {
    return (lo & 0xff) <= FullKeyLength;
}

// The key a sorted entry keeps of a fast word: Hi with its last bit set,
// which marks it fast. It drops Hi's own last bit, so two keys in order
// still mean two words in order, and equal keys tell nothing.
std::uint64_t KeyOfFast(std::uint64_t hi) {
    return hi | 1;
}

std::uint64_t LoadBigEndian(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// A slot of the table that counts identical short words: the key is a fast
// word's Hi and Lo (see TFastKey), Ref its first copy's offset.
struct TGroupSlot {
    TRepeatKey Key;
    std::uint32_t Ref;
    std::uint32_t Count; // 0: empty
};

} // namespace

// The order on entries with their keys: two fast words by their keys as far
// as these tell, anything else through the arena.
class THitList::TKeyedLess {
  public:
    explicit TKeyedLess(TLess& less) : Less(less) {}

    bool operator()(const TKeyed& a, const TKeyed& b) {
        const std::uint64_t ka = (std::uint64_t(a.KeyHigh) << 32) | a.KeyLow;
        const std::uint64_t kb = (std::uint64_t(b.KeyHigh) << 32) | b.KeyLow;
        if ((ka & kb & 1) != 0 && ka != kb) {
            return ka < kb;
        }
        return Less(a.Ref, b.Ref);
    }

  private:
    TLess& Less;
};

template <class T, class TOrder>
void THitList::MergeInto(std::vector<T>& into, std::size_t sortedCount, const std::vector<T>& from,
                         TOrder& less, std::vector<std::size_t>* newRows) {
    const std::size_t total = sortedCount + from.size();
    if (into.capacity() < total) {
        // Grow by half rather than double: this array is most of the list's
        // overhead and the old and new copies coexist for a moment.
        into.reserve(std::max(total, into.capacity() + into.capacity() / 2));
    }
    into.resize(total);
    if (newRows != nullptr) {
        newRows->clear();
        newRows->reserve(from.size());
    }
    MergeRuns(into.data(), sortedCount, from.data(), from.size(), less, newRows);
    if (newRows != nullptr) {
        std::reverse(newRows->begin(), newRows->end());
    }
}

template <class T, class TOrder>
void THitList::MergeRuns(T* a, std::size_t na, const T* b, std::size_t nb, TOrder& less,
                         std::vector<std::size_t>* newRowsDescending) {
    std::size_t i = na;      // a[0, i) still to place
    std::size_t k = na + nb; // a[k, na + nb) final
    for (std::size_t j = nb; j > 0; --j) {
        const T x = b[j - 1];
        if (i != 0 && less(x, a[i - 1])) {
            // Gallop down from i - 1 for the first element greater than x, so
            // that a small batch costs few comparisons in a long list.
            std::size_t hi = i - 1; // less(x, a[hi]) holds
            std::size_t lo = 0;
            std::size_t step = 1;
            while (hi >= step) {
                const std::size_t probe = hi - step;
                if (!less(x, a[probe])) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
                step *= 2;
            }
            const std::size_t p =
                static_cast<std::size_t>(std::upper_bound(a + lo, a + hi, x, std::ref(less)) - a);
            std::move_backward(a + p, a + i, a + k);
            k -= i - p;
            i = p;
        }
        a[--k] = x;
        if (newRowsDescending != nullptr) {
            newRowsDescending->push_back(k);
        }
    }
}

// A group of identical short words (or one longer word): the first one's
// offset and how many there are.
struct THitList::TGroup {
    std::uint64_t Hi;
    std::uint32_t Lo;
    TRef Ref;
    std::uint32_t Count; // 0: an empty slot of the table
};

void THitList::FastKey(TRef ref, std::uint64_t& hi, std::uint32_t& lo) const {
    const std::string_view word = Bytes(ref);
    const std::size_t n = word.size();
    // Every block has KeySlack readable bytes past its end, so the loads may
    // run past the word; what they read there is masked off.
    hi = LoadBigEndian(word.data());
    if (n < 8) {
        hi &= ~(~std::uint64_t{0} >> (8 * n));
    }
    std::uint32_t next = 0;
    if (n > 8) {
        next = static_cast<std::uint32_t>(LoadBigEndian(word.data() + 8) >> 40);
        if (n < FullKeyLength) {
            next &= ~(0xFFFFFFu >> (8 * (n - 8))) & 0xFFFFFFu;
        }
    }
    lo = (next << 8) | static_cast<std::uint32_t>(std::min(n, FullKeyLength + 1));
}

void THitList::SortByBytes(const TRef* first, std::size_t n, TLess& less, TKeyed* out) const {
    // Comparing through the arena misses the cache on nearly every step, so
    // the words' keys are read once, in arena order, and sorted beside their
    // offsets. Hit lists repeat words a lot (a dictionary that holds another
    // several times, a word list taken from running text): the identical
    // short words of a large batch are first counted in a hash table, and
    // only the distinct ones sorted, unless they turn out to be mostly
    // distinct.
    const auto keyLess = [&less](const auto& a, const auto& b) {
        if (a.Hi != b.Hi) {
            return a.Hi < b.Hi;
        }
        if (a.Lo != b.Lo) {
            return a.Lo < b.Lo;
        }
        return !IsWholeWord(a.Lo) && less(a.Ref, b.Ref);
    };
    const auto keyed = [](const auto& k) {
        const std::uint64_t key = KeyOfFast(k.Hi);
        return TKeyed{static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key),
                      k.Ref};
    };
    std::vector<TGroup> groups;
    if (n > FreeGroups && GroupRepeats(first, n, groups)) {
        std::sort(groups.begin(), groups.end(), keyLess);
        for (const TGroup& g : groups) {
            out = std::fill_n(out, g.Count, keyed(g));
        }
        return;
    }
    // Every entry is written below: no need to clear them first.
    const TLargeBuffer keyStore = AllocateLarge(n * sizeof(TFastKey));
    TFastKey* const keys = reinterpret_cast<TFastKey*>(keyStore.get());
    std::uninitialized_default_construct_n(keys, n);
    for (std::size_t i = 0; i < n; ++i) {
        keys[i].Ref = first[i];
        FastKey(first[i], keys[i].Hi, keys[i].Lo);
    }
    if (n <= FreeGroups) {
        std::sort(keys, keys + n, keyLess);
    } else {
        // A large batch is first put in buckets by its first two bytes, in
        // place, so that the sorts that follow are short and cached.
        std::vector<std::size_t> next(BucketCount + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            ++next[Bucket(keys[i].Hi) + 1];
        }
        for (std::size_t b = 1; b <= BucketCount; ++b) {
            next[b] += next[b - 1];
        }
        std::vector<std::size_t> end(next.begin() + 1, next.end());
        for (std::size_t b = 0; b < BucketCount; ++b) {
            while (next[b] < end[b]) {
                TFastKey k = keys[next[b]];
                for (std::size_t d = Bucket(k.Hi); d != b; d = Bucket(k.Hi)) {
                    std::swap(k, keys[next[d]++]);
                }
                keys[next[b]++] = k;
            }
        }
        std::size_t from = 0;
        for (const std::size_t to : end) {
            std::sort(keys + from, keys + to, keyLess);
            from = to;
        }
    }
    std::transform(keys, keys + n, out, keyed);
}

bool THitList::GroupRepeats(const TRef* first, std::size_t n, std::vector<TGroup>& out) const {
    // Longer words are not counted, each is a group of its own, but they
    // count towards the table's limit: a list of distinct words then costs
    // a short detour.
    TRepeatTable<TGroupSlot> table;
    std::vector<TGroup> longWords;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t hi;
        std::uint32_t lo;
        FastKey(first[i], hi, lo);
        if (!IsWholeWord(lo)) {
            longWords.push_back({hi, lo, first[i], 1});
            if (!table.Pays(i + 1, longWords.size())) {
                return false;
            }
            continue;
        }
        const TRepeatKey key{hi, lo};
        TGroupSlot* slot = table.Find(key, TRepeatTable<TGroupSlot>::Hash(key));
        if (slot->Count != 0) {
            ++slot->Count;
        } else if (!table.Insert(slot, {key, first[i], 1}, i + 1, longWords.size())) {
            return false;
        }
    }
    out.clear();
    out.reserve(table.DistinctCount() + longWords.size());
    for (const TGroupSlot& s : table.AllSlots()) {
        if (s.Count != 0) {
            out.push_back({s.Key.A, static_cast<std::uint32_t>(s.Key.B), s.Ref, s.Count});
        }
    }
    out.insert(out.end(), longWords.begin(), longWords.end());
    return true;
}

void THitList::SortPending() {
    if (PendingSorted) {
        return;
    }
    TLess less(*this);
    // Fast words sort by their bytes alone; keyed words by their keys. Sorting
    // the two groups apart keeps key computations out of the big sort.
    const auto firstKeyed = std::partition(Pending.begin(), Pending.end(),
                                           [this](TRef r) { return (*Address(r) & 1) == 0; });
    const std::size_t fastCount = static_cast<std::size_t>(firstKeyed - Pending.begin());
    PendingKeyed.resize(Pending.size());
    SortByBytes(Pending.data(), fastCount, less, PendingKeyed.data());
    if (fastCount < Pending.size()) {
        std::vector<TKeyed> keyed;
        keyed.reserve(Pending.size() - fastCount);
        for (auto r = firstKeyed; r != Pending.end(); ++r) {
            keyed.push_back({0, 0, *r});
        }
        TKeyedLess keyedLess(less);
        std::sort(keyed.begin(), keyed.end(), std::ref(keyedLess));
        PendingKeyed.resize(fastCount);
        MergeInto(PendingKeyed, fastCount, keyed, keyedLess, nullptr);
    }
    for (std::size_t i = 0; i < Pending.size(); ++i) {
        Pending[i] = PendingKeyed[i].Ref;
    }
    PendingSorted = true;
}

void THitList::Merge(std::vector<std::size_t>* newRows) {
    SortPending();
    if (Sorted.empty()) {
        Sorted.swap(PendingKeyed);
        if (newRows != nullptr) {
            newRows->resize(Sorted.size());
            for (std::size_t r = 0; r < Sorted.size(); ++r) {
                (*newRows)[r] = r;
            }
        }
    } else {
        TLess less(*this);
        TKeyedLess keyedLess(less);
        MergeInto(Sorted, Sorted.size(), PendingKeyed, keyedLess, newRows);
    }
    Pending.clear();
    PendingKeyed.clear();
    PendingSorted = true;
}

void THitList::Clear() {
    std::vector<std::unique_ptr<unsigned char[]>>().swap(Blocks);
    std::vector<TKeyed>().swap(Sorted);
    std::vector<TRef>().swap(Pending);
    std::vector<TKeyed>().swap(PendingKeyed);
    Used = BlockSize;
    PendingSorted = true;
    ByteTotal = 0;
}
