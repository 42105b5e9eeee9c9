#pragma once
// TRepeatTable: counts identical short words while they repeat, for the hit
// list's sort (THitList) and the finder's tally of hits (THitTally).
//
// A word is known by a 16-byte key (its bytes and its length, as its owner
// packs them); the table is open-addressed, probed linearly, and kept at most
// three quarters full: it is read at random for every word, and the smaller
// it is, the more of it stays cached. Counting only pays while words come
// back, so the owner gives up once the distinct words pass 65,536 plus a
// sixteenth of the words seen (fewer than about sixteen copies of a word on
// average).
//
// TSlot is the owner's slot: a TRepeatKey Key, an unsigned Count (0 marks an
// empty slot) and whatever the owner keeps beside them.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TRepeatKey {
    std::uint64_t A;
    std::uint64_t B;

    bool operator==(const TRepeatKey& other) const { return A == other.A && B == other.B; }
    bool operator!=(const TRepeatKey& other) const { return !(*this == other); }
};

template <class TSlot> class TRepeatTable {
  public:
    static std::uint64_t Hash(const TRepeatKey& key) {
        std::uint64_t h = (key.A * 0x9E3779B97F4A7C15ull) ^ (key.B * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 32;
        return h * 0xFF51AFD7ED558CCDull;
    }

    bool Empty() const { return Slots.empty(); }
    std::size_t DistinctCount() const { return Distinct; }
    // Every slot, the empty ones included (Count 0).
    const std::vector<TSlot>& AllSlots() const { return Slots; }

    // The slot holding key, else the empty slot where it goes; hash is
    // Hash(key). Valid until the next Insert.
    TSlot* Find(const TRepeatKey& key, std::uint64_t hash) {
        if (Slots.empty()) {
            Grow();
        }
        const std::size_t mask = Slots.size() - 1;
        std::size_t slot = static_cast<std::size_t>(hash >> (64 - Bits));
        while (Slots[slot].Count != 0 && Slots[slot].Key != key) {
            slot = (slot + 1) & mask;
        }
        return &Slots[slot];
    }

    // Whether counting still pays after wordsSeen words, with others kept
    // apart by the owner.
    bool Pays(std::uint64_t wordsSeen, std::size_t others = 0) const {
        return Distinct + others <= FreeDistinct + wordsSeen / 16;
    }

    // Fills the empty slot Find returned with a word's first copy. False
    // when counting no longer pays: the distinct words (and the owner's
    // others, which it keeps apart) pass the limit for wordsSeen words.
    bool Insert(TSlot* slot, const TSlot& filled, std::uint64_t wordsSeen, std::size_t others = 0) {
        *slot = filled;
        ++Distinct;
        if (!Pays(wordsSeen, others)) {
            return false;
        }
        if (4 * Distinct > 3 * Slots.size()) {
            Grow();
        }
        return true;
    }

    // Gives the memory back; the table is then empty.
    void Release() {
        std::vector<TSlot>().swap(Slots);
        Bits = 0;
        Distinct = 0;
    }

  private:
    static constexpr std::size_t FreeDistinct = std::size_t(1) << 16;
    static constexpr unsigned FirstBits = 10;

    void Grow() {
        std::vector<TSlot> old;
        old.swap(Slots);
        Bits = old.empty() ? FirstBits : Bits + 1;
        Slots.resize(std::size_t(1) << Bits);
        for (const TSlot& s : old) {
            if (s.Count != 0) {
                *Find(s.Key, Hash(s.Key)) = s;
            }
        }
    }

    std::vector<TSlot> Slots;
    unsigned Bits = 0;
    std::size_t Distinct = 0;
};
