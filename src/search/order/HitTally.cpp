/*
 * Each distinct short word goes into the sorted list once, at its first sight, while a hash table
 * beside it keeps how often it came. Merge sorts the list, then looks each short word up in the
 * table to fill a count per group. Once counting stops paying, the table's extra copies are poured
 * into the list and later hits bypass the table. Both ways of adding, word by word or by lines,
 * build the same keys, so they share one table.
 */
#include "search/order/HitTally.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// Loaded from offset 16 - n: the first n bytes all ones, the others zero.
alignas(16) const unsigned char KeepMask[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
#endif

} // namespace

THitTally::THitTally(TResultOrder order) : List(std::move(order)) {}

bool THitTally::KeyOf(std::string_view word, TRepeatKey& key) {
    if (word.size() > MaxCounted) {
        return false;
    }
    // The zero padding lets equal words give equal keys; the length in byte 15 keeps "a" apart
    // from "a" followed by a zero byte.
    unsigned char bytes[16] = {};
    if (!word.empty()) {
        std::memcpy(bytes, word.data(), word.size());
    }
    bytes[15] = static_cast<unsigned char>(word.size());
    std::memcpy(&key.A, bytes, 8);
    std::memcpy(&key.B, bytes + 8, 8);
    return true;
}

void THitTally::AddKey(const TRepeatKey& key, std::uint64_t hash, std::string_view word) {
    // Counted before Insert, whose limit on distinct words grows with this total.
    ++Total;
    TSlot* slot = Table.Find(key, hash);
    if (slot->Count != 0) {
        ++slot->Count;
        return;
    }
    List.Add(word);
    // Insert may grow the table, so slot must not be used after this.
    if (!Table.Insert(slot, {key, 1}, Total)) {
        GiveUp();
    }
}

void THitTally::GiveUp() {
    CountingOn = false;
    for (const TSlot& s : Table.AllSlots()) {
        if (s.Count > 1) {
            unsigned char bytes[16];
            std::memcpy(bytes, &s.Key.A, 8);
            std::memcpy(bytes + 8, &s.Key.B, 8);
            const std::string_view word(reinterpret_cast<const char*>(bytes), bytes[15]);
            // Starts at 1 because the first copy went into the list when the word was new: a count
            // of 3 adds two more.
            for (std::uint64_t k = 1; k < s.Count; ++k) {
                List.Add(word);
            }
        }
    }
    Table.Release();
}

void THitTally::Add(std::string_view word) {
    TRepeatKey key;
    if (CountingOn && KeyOf(word, key)) {
        AddKey(key, TRepeatTable<TSlot>::Hash(key), word);
        return;
    }
    ++Total;
    List.Add(word);
}

void THitTally::AddLines(std::string_view lines) {
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p != end) {
#if defined(__SSE2__)
        if (CountingOn && end - p >= 16) {
            p = CountShortLines(p, end);
            if (p == end) {
                break;
            }
        }
#endif
        // Reached for a word of 16 bytes or more, for the last few bytes of the text, or once
        // counting is off.
        const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* wordEnd = feed != nullptr ? static_cast<const char*>(feed) : end;
        Add(std::string_view(p, static_cast<std::size_t>(wordEnd - p)));
        p = feed != nullptr ? wordEnd + 1 : end;
    }
}

#if defined(__SSE2__)
const char* THitTally::CountShortLines(const char* p, const char* end) {
    // Most hits are short: one 16-byte load finds the line feed and holds
    // the whole word, which a mask then cuts out as its key. A word counted
    // before (most of them) is found and counted here; a new one goes
    // through AddKey.
    std::uint64_t counted = 0;
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto feeds =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        if (feeds == 0) {
            break; // a longer word
        }
        const auto n = static_cast<unsigned>(__builtin_ctz(feeds));
        // With n = 3 the mask is loaded from offset 13: three bytes of ones, then thirteen zeros,
        // which clear the line feed and what follows it.
        const __m128i kept =
            _mm_and_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(KeepMask + 16 - n)));
        TRepeatKey key;
        key.A = static_cast<std::uint64_t>(_mm_cvtsi128_si64(kept));
        // n is at most 15, so the top byte of B is clear and takes the length, where KeyOf puts it
        // too.
        key.B = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(kept, kept))) |
                (std::uint64_t(n) << 56);
        const std::uint64_t hash = TRepeatTable<TSlot>::Hash(key);
        TSlot* slot = Table.Find(key, hash);
        if (slot->Count != 0) {
            ++slot->Count;
            ++counted;
            p += n + 1;
            continue;
        }
        // AddKey weighs the distinct words against Total, so the hits counted locally must be in
        // it first.
        Total += counted;
        counted = 0;
        AddKey(key, hash, std::string_view(p, n));
        p += n + 1;
        // The table has just been released, and another Find would allocate it anew.
        if (!CountingOn) {
            return p;
        }
    }
    Total += counted;
    return p;
}
#endif

void THitTally::Merge(std::vector<std::size_t>* newGroups) {
    List.Merge(newGroups);
    Merged = Total;
    if (!CountingOn) {
        // With no counts, Count answers 1 for every group, which holds now that each copy is an
        // entry of its own.
        std::vector<std::uint64_t>().swap(Counts);
        return;
    }
    // Words too long for a key keep this 1.
    Counts.assign(List.SortedCount(), 1);
    if (!Table.Empty()) {
        for (std::size_t i = 0; i < Counts.size(); ++i) {
            TRepeatKey key;
            if (KeyOf(List.At(i), key)) {
                Counts[i] = Table.Find(key, TRepeatTable<TSlot>::Hash(key))->Count;
            }
        }
    }
}

void THitTally::Sort() {
    Merge();
    // Only after Merge, which reads the counts out of the table.
    Table.Release();
}

void THitTally::Clear() {
    List.Clear();
    Table.Release();
    CountingOn = true;
    Total = 0;
    Merged = 0;
    std::vector<std::uint64_t>().swap(Counts);
}
