#include "search/phrases/PhraseAnagrams.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

#include "search/scan/DictScan.h"
#include "search/scan/PackedExcess.h"
#include "search/scan/ParallelScan.h"
#include "search/words/WordModes.h"

namespace {

// Letter counts packed into W 64-bit words: every letter of the source owns
// a field whose top bit (its guard) is set while the count below it is at
// least 0; taking one letter too many clears it. No field straddles two
// words, and a field never borrows from the next, since no candidate holds
// more of a letter than the source does.
template <std::size_t W> struct TKey {
    std::array<std::uint64_t, W> V{};
    bool operator==(const TKey& other) const {
        // A loop rather than the array's ==, which calls memcmp.
        bool same = true;
        for (std::size_t w = 0; w < W; ++w) {
            same &= V[w] == other.V[w];
        }
        return same;
    }
};

template <std::size_t W> std::uint64_t MixKey(const TKey<W>& key) {
    std::uint64_t h = 0;
    for (std::uint64_t v : key.V) {
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    }
    return h;
}

// The candidates that can be the last word of a phrase, by the packed counts
// they leave when they end it: an open-addressing table (a power of two of
// slots, at most half of them used, found by the top bits of the key's mix)
// over runs of candidate numbers in ascending order. Looking up what is left
// before the last word gives every word that ends the phrase there.
template <std::size_t W> class TLastWords {
  public:
    TLastWords() = default;
    explicit TLastWords(const std::vector<TKey<W>>& rests) {
        Order.resize(rests.size());
        for (std::size_t c = 0; c < rests.size(); ++c) {
            Order[c] = static_cast<std::uint32_t>(c);
        }
        std::stable_sort(Order.begin(), Order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return rests[a].V < rests[b].V; });
        unsigned bits = 3;
        while ((std::size_t{1} << bits) < 2 * rests.size()) {
            ++bits;
        }
        Shift = 64 - bits;
        Mask = (std::size_t{1} << bits) - 1;
        Slots.resize(Mask + 1);
        for (std::size_t begin = 0; begin < Order.size();) {
            const TKey<W>& key = rests[Order[begin]];
            std::size_t end = begin + 1;
            while (end < Order.size() && rests[Order[end]] == key) {
                ++end;
            }
            std::size_t i = MixKey(key) >> Shift;
            while (Slots[i].End != 0) {
                i = (i + 1) & Mask;
            }
            Slots[i] = {key, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
            begin = end;
        }
    }

    // The candidates that leave key, ascending, as [first, last); empty when
    // none does.
    std::pair<const std::uint32_t*, const std::uint32_t*> Find(const TKey<W>& key) const {
        for (std::size_t i = MixKey(key) >> Shift;; i = (i + 1) & Mask) {
            const TSlot& slot = Slots[i];
            if (slot.End == 0) {
                return {nullptr, nullptr};
            }
            if (slot.Key == key) {
                return {Order.data() + slot.Begin, Order.data() + slot.End};
            }
        }
    }

  private:
    struct TSlot {
        TKey<W> Key;
        std::uint32_t Begin = 0;
        std::uint32_t End = 0; // 0: a free slot
    };
    std::vector<std::uint32_t> Order;
    std::vector<TSlot> Slots;
    unsigned Shift = 0;
    std::size_t Mask = 0;
};

// Where a letter's count lies in the packed counts: in word Word, from bit
// Shift, Width bits, the top one its guard (see TKey).
struct TField {
    std::size_t Word = 0;
    unsigned Shift = 0;
    unsigned Width = 0;
};

// Lays the letters' fields out in slot order, each in the first word with
// room for it; returns how many words they take. Counts {2, 1} (source
// "aab"): a in bits 0 to 2 (0 to 2, then the guard), b in bits 3 and 4.
std::size_t LayOutFields(const std::vector<std::uint32_t>& letterCount,
                         std::vector<TField>& fields) {
    fields.resize(letterCount.size());
    std::size_t word = 0;
    unsigned used = 0;
    for (std::size_t i = 0; i < letterCount.size(); ++i) {
        const unsigned width = GuardedFieldWidth(letterCount[i]);
        if (used + width > 64) {
            ++word;
            used = 0;
        }
        fields[i] = {word, used, width};
        used += width;
    }
    return word + 1;
}

// The walk over the phrases of the candidates, with W words of packed
// counts: every step below is a member, and the words of the phrase being
// built are a stack of its own, as deep as the phrase is long, so that a
// phrase of any length ends normally.
//
// The examples take source "aab" and candidates "a", "ab", "b" (0, 1, 2).
// With a in bits 0 to 2 and b in bits 3 and 4 (see LayOutFields), bits
// written from 4 down to 0:
//   Guard 10100   Low 01001   Start 11110 (a: 2, b: 1, under their guards)
//   keys: "a" 00001, "ab" 01001, "b" 01000
template <std::size_t W, bool Polling> class TPhraseWalk {
  public:
    TPhraseWalk(const TPhraseCandidates& candidates, const std::vector<TField>& fields,
                std::size_t maxWords, const TPhraseSearch::TEmit& emit,
                const TPhraseSearch::TPoll& poll);

    // Emits every phrase in order; returns how many it emitted.
    std::uint64_t Run();
    // Whether the poll ended the walk.
    bool PollStopped() const { return Polled; }

  private:
    using TK = TKey<W>;
    // A candidate as the lists hold it: its counts beside its number, so
    // that the test of a list is one pass over memory in order.
    struct TEntry {
        TK Key;
        std::uint32_t C;
    };
    // A word of the phrase being built: the letters left before it, how
    // many, and, while the walk is deeper, where it stands in the list of
    // its depth.
    struct TFrame {
        TK Rem;
        std::size_t RemLetters = 0;
        std::size_t Idx = 0;
    };

    void PackCandidates();
    void Work(std::int64_t amount);
    std::uint64_t HeldLetters(const TK& rem, std::size_t w) const;
    bool Take(const TK& from, const TEntry& entry, TK& to) const;
    std::size_t NextFit(const TK& from, const std::vector<TEntry>& list, std::size_t idx) const;
    void EmitChosen(std::size_t count);
    void EndWithOne();
    void SplitByLetter(const std::vector<TEntry>& list);
    std::size_t RarestLetter(const TK& rem) const;
    void FindEnds(std::size_t rare, std::uint32_t lowest, const TK& rem, std::size_t remLetters);
    void EmitEnds(std::size_t depth);
    void EndWithTwo(std::size_t depth, std::uint32_t lowest, const TK& rem, std::size_t remLetters);
    bool FillChild(std::size_t depth, std::size_t idx, const TK& next);
    void Descend();

    const TPhraseCandidates& Source;
    const std::vector<TField>& Fields;
    const TPhraseSearch::TEmit& Emit;
    const TPhraseSearch::TPoll& Poll;
    // Work left before the next poll (see TPhraseSearch::PollWork).
    std::int64_t WorkLeft = TPhraseSearch::PollWork;
    bool Polled = false;
    const std::size_t MaxWords;
    TK Guard;
    TK Start;
    TK Low; // the lowest bit of every field
    // Each letter's guard bit, and the letter whose guard bit is bit b of
    // word w: LetterAt[w * 64 + b].
    std::vector<std::uint64_t> GuardBit;
    std::vector<std::uint32_t> LetterAt;
    // By candidate: the guard bits of the letters it holds, and what is
    // left before it when it ends a phrase.
    std::vector<TK> Present;
    std::vector<TK> Rests;
    // Bit k: some candidate has k letters (k < 64).
    std::uint64_t Lengths = 0;
    TLastWords<W> LastWords;
    // The candidates each word of the phrase comes from, by depth: Lists[0]
    // all of them, Lists[d + 1] those of Lists[d] from the word at d on
    // that fit what that word leaves.
    std::vector<std::vector<TEntry>> Lists;
    std::vector<TFrame> Frames;
    std::vector<std::string_view> Chosen;
    std::uint64_t Found = 0;
    bool Stopped = false;
    // The list the last two words come from, split by letter: the entries
    // that hold each letter of the source, in the list's order.
    std::vector<std::vector<TEntry>> ByLetter;
    // The phrases found at one node, as first << 32 | (second + 1), or
    // word << 32 for a word alone: those found from their first word come
    // in order, those found from their second are sorted and merged in.
    std::vector<std::uint64_t> Ends;
    std::vector<std::uint64_t> BackEnds;
};

template <std::size_t W, bool Polling>
TPhraseWalk<W, Polling>::TPhraseWalk(const TPhraseCandidates& candidates,
                                     const std::vector<TField>& fields, std::size_t maxWords,
                                     const TPhraseSearch::TEmit& emit,
                                     const TPhraseSearch::TPoll& poll)
    : Source(candidates), Fields(fields), Emit(emit), Poll(poll),
      // Every word takes a letter at least: more words than letters is no
      // limit.
      MaxWords(maxWords == 0 ? candidates.LetterTotal
                             : std::min<std::size_t>(maxWords, candidates.LetterTotal)),
      GuardBit(fields.size()), LetterAt(W * 64, 0), Lists(MaxWords + 1), Chosen(MaxWords + 1),
      ByLetter(fields.size()) {
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const TField& f = Fields[i];
        const unsigned top = f.Shift + f.Width - 1;
        GuardBit[i] = std::uint64_t{1} << top;
        LetterAt[f.Word * 64 + top] = static_cast<std::uint32_t>(i);
        Guard.V[f.Word] |= GuardBit[i];
        Start.V[f.Word] |= GuardBit[i] | (std::uint64_t{Source.LetterCount[i]} << f.Shift);
        Low.V[f.Word] |= std::uint64_t{1} << f.Shift;
    }
    PackCandidates();
    LastWords = TLastWords<W>(Rests);
}

// Each candidate's counts packed as its key, and what goes with it. "ab":
// key 01001; Present, the guards of the fields the key is not 0 in, is
// (key + Guard - Low) & Guard = 10100; Rests, what must be left for it to
// end a phrase, is Guard + key = 11101 (a 1 and b 1 under their guards).
template <std::size_t W, bool Polling> void TPhraseWalk<W, Polling>::PackCandidates() {
    const std::size_t n = Source.Words.size();
    std::vector<TK> keys(n);
    Present.resize(n);
    Rests.resize(n);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t i = 0; i < Fields.size(); ++i) {
            keys[c].V[Fields[i].Word] += std::uint64_t{Source.WordCounts[c][i]} << Fields[i].Shift;
        }
        for (std::size_t w = 0; w < W; ++w) {
            Present[c].V[w] = (keys[c].V[w] + Guard.V[w] - Low.V[w]) & Guard.V[w];
            Rests[c].V[w] = Guard.V[w] + keys[c].V[w];
        }
        const std::uint32_t letters = Source.WordLetters[c];
        Lengths |= letters < 64 ? std::uint64_t{1} << letters : 0;
    }
    Lists[0].resize(n);
    for (std::size_t c = 0; c < n; ++c) {
        Lists[0][c] = {keys[c], static_cast<std::uint32_t>(c)};
    }
}

// The guard bits of the letters rem still holds in its word w, as Present
// has them for a key: 11100 (a 0, b 1) holds b, 10000.
template <std::size_t W, bool Polling>
std::uint64_t TPhraseWalk<W, Polling>::HeldLetters(const TK& rem, std::size_t w) const {
    return ((rem.V[w] & ~Guard.V[w]) + Guard.V[w] - Low.V[w]) & Guard.V[w];
}

// Whether the candidate's letters are all in from; to: what is left. No
// field borrows from the next, as no candidate holds more of a letter than
// the source: Start 11110 less "ab" 01001 is 10101, both guards on (a 1,
// b 0): it fits; 10101 less "ab" again is 01100, b's guard off: it does not.
template <std::size_t W, bool Polling>
bool TPhraseWalk<W, Polling>::Take(const TK& from, const TEntry& entry, TK& to) const {
    bool fits = true;
    for (std::size_t w = 0; w < W; ++w) {
        to.V[w] = from.V[w] - entry.Key.V[w];
        fits &= (to.V[w] & Guard.V[w]) == Guard.V[w];
    }
    return fits;
}

// The first of list[idx..] whose letters are all in from, or the end, as
// Take tests them: the innermost loop of the search, kept free of
// everything else. From 10101 (a 1, b 0) in ["a", "ab", "b"] from 1: "ab"
// and "b" need a b, so the end, 3.
template <std::size_t W, bool Polling>
std::size_t TPhraseWalk<W, Polling>::NextFit(const TK& from, const std::vector<TEntry>& list,
                                             std::size_t idx) const {
    const TK guard = Guard;
    const TEntry* entries = list.data();
    const std::size_t size = list.size();
    for (; idx < size; ++idx) {
        bool fits = true;
        for (std::size_t w = 0; w < W; ++w) {
            fits &= ((from.V[w] - entries[idx].Key.V[w]) & guard.V[w]) == guard.V[w];
        }
        if (fits) {
            break;
        }
    }
    return idx;
}

// Counts work done (about one per entry tested) and asks the poll once
// PollWork is done: a stretch without phrases can be long, and only the poll
// lets the caller's events run or end it.
template <std::size_t W, bool Polling> void TPhraseWalk<W, Polling>::Work(std::int64_t amount) {
    if constexpr (!Polling) {
        return;
    }
    WorkLeft -= amount;
    if (WorkLeft > 0) {
        return;
    }
    WorkLeft = TPhraseSearch::PollWork;
    if (Poll && !Poll()) {
        Polled = true;
        Stopped = true;
    }
}

template <std::size_t W, bool Polling> void TPhraseWalk<W, Polling>::EmitChosen(std::size_t count) {
    ++Found;
    if (!Emit(Chosen.data(), count)) {
        Stopped = true;
    }
}

// Phrases of one word: the candidates that leave nothing, "aab" alone here.
template <std::size_t W, bool Polling> void TPhraseWalk<W, Polling>::EndWithOne() {
    for (std::size_t c = 0; c < Source.Words.size() && !Stopped; ++c) {
        if (Source.WordLetters[c] == Source.LetterTotal && Rests[c] == Start) {
            Chosen[0] = Source.Words[c];
            EmitChosen(1);
        }
    }
}

// Splits the list the last two words come from by letter into ByLetter:
// ["a", "ab", "b"] gives a: ["a", "ab"], b: ["ab", "b"].
template <std::size_t W, bool Polling>
void TPhraseWalk<W, Polling>::SplitByLetter(const std::vector<TEntry>& list) {
    for (std::vector<TEntry>& part : ByLetter) {
        part.clear();
    }
    for (const TEntry& entry : list) {
        for (std::size_t w = 0; w < W; ++w) {
            for (std::uint64_t bits = Present[entry.C].V[w]; bits != 0; bits &= bits - 1) {
                ByLetter[LetterAt[w * 64 + static_cast<unsigned>(__builtin_ctzll(bits))]].push_back(
                    entry);
            }
        }
    }
}

// The letter rem holds that the fewest entries of ByLetter hold, the first
// such in slot order; ByLetter.size() when rem holds none. After "a" (rem
// 11101, a 1 and b 1) with ByLetter as above: a and b have two each, so a.
template <std::size_t W, bool Polling>
std::size_t TPhraseWalk<W, Polling>::RarestLetter(const TK& rem) const {
    std::size_t rare = ByLetter.size();
    std::size_t fewest = ~std::size_t{0};
    for (std::size_t w = 0; w < W; ++w) {
        for (std::uint64_t bits = HeldLetters(rem, w); bits != 0; bits &= bits - 1) {
            const std::uint32_t letter =
                LetterAt[w * 64 + static_cast<unsigned>(__builtin_ctzll(bits))];
            if (ByLetter[letter].size() < fewest) {
                fewest = ByLetter[letter].size();
                rare = letter;
            }
        }
    }
    return rare;
}

// The last two words (or one) that use up rem, both numbered lowest or
// more, into Ends and BackEnds. Either word holds the rare letter, so only
// the entries that hold it are tried as one word x, each with a lookup of
// what x leaves for the other, y; a pair whose words both hold it is taken
// from its lower word only. After "a", rare letter a: x = "a" leaves b,
// which "b" uses up: Ends gets 0 << 32 | (2 + 1); x = "ab" leaves nothing:
// Ends gets 1 << 32. Were b the rare letter: x = "ab" alone, 1 << 32 into
// Ends; x = "b" leaves a, and "a", numbered lower and without b, goes into
// BackEnds as 0 << 32 | (2 + 1).
template <std::size_t W, bool Polling>
void TPhraseWalk<W, Polling>::FindEnds(std::size_t rare, std::uint32_t lowest, const TK& rem,
                                       std::size_t remLetters) {
    const std::vector<TEntry>& part = ByLetter[rare];
    const std::size_t rareWord = Fields[rare].Word;
    const std::uint64_t rareBit = GuardBit[rare];
    Ends.clear();
    BackEnds.clear();
    const std::size_t from = static_cast<std::size_t>(
        std::lower_bound(part.begin(), part.end(), lowest,
                         [](const TEntry& e, std::uint32_t c) { return e.C < c; }) -
        part.begin());
    TK next;
    // The lookups' work is counted here and told once, out of the loop.
    std::int64_t found = 0;
    for (std::size_t idx = NextFit(rem, part, from); idx < part.size();
         idx = NextFit(rem, part, idx + 1)) {
        Take(rem, part[idx], next);
        const std::uint32_t x = part[idx].C;
        const std::size_t left = remLetters - Source.WordLetters[x];
        if (left == 0) {
            Ends.push_back(std::uint64_t{x} << 32);
            continue;
        }
        if (left < 64 && (Lengths >> left & 1) == 0) {
            continue;
        }
        const auto [first, last] = LastWords.Find(next);
        found += last - first;
        for (const std::uint32_t* it = first; it != last; ++it) {
            const std::uint32_t y = *it;
            if (y < lowest || (y < x && (Present[y].V[rareWord] & rareBit) != 0)) {
                continue;
            }
            if (y < x) {
                BackEnds.push_back(std::uint64_t{y} << 32 | (x + 1));
            } else {
                Ends.push_back(std::uint64_t{x} << 32 | (y + 1));
            }
        }
    }
    Work(1 + static_cast<std::int64_t>(part.size() - from) + found);
}

// Emits the phrases of Ends and BackEnds as words depth on, in order: Ends
// and the sorted BackEnds merged as numbers. After "a", Ends {1 << 32} and
// BackEnds {0 << 32 | 3} give "a a b" before "a ab".
template <std::size_t W, bool Polling> void TPhraseWalk<W, Polling>::EmitEnds(std::size_t depth) {
    std::sort(BackEnds.begin(), BackEnds.end());
    std::size_t i = 0;
    std::size_t j = 0;
    while (!Stopped && (i < Ends.size() || j < BackEnds.size())) {
        const std::uint64_t end = j == BackEnds.size() || (i < Ends.size() && Ends[i] < BackEnds[j])
                                      ? Ends[i++]
                                      : BackEnds[j++];
        Chosen[depth] = Source.Words[end >> 32];
        const auto second = static_cast<std::uint32_t>(end);
        if (second == 0) {
            EmitChosen(depth + 1);
        } else {
            Chosen[depth + 1] = Source.Words[second - 1];
            EmitChosen(depth + 2);
        }
    }
}

// The last two words (or one) as words depth on, from the candidates
// numbered lowest on, which ByLetter holds split by letter.
template <std::size_t W, bool Polling>
void TPhraseWalk<W, Polling>::EndWithTwo(std::size_t depth, std::uint32_t lowest, const TK& rem,
                                         std::size_t remLetters) {
    const std::size_t rare = RarestLetter(rem);
    if (rare == ByLetter.size()) {
        return;
    }
    FindEnds(rare, lowest, rem, remLetters);
    EmitEnds(depth);
}

// Fills Lists[depth + 1] with the entries of Lists[depth] from idx on that
// fit next, what the word at idx leaves; false when no phrase can go on
// from there, as some letter of next is in none of them. After "a" in
// source "aabb": "a", "ab", "b" all fit a 1, b 2.
template <std::size_t W, bool Polling>
bool TPhraseWalk<W, Polling>::FillChild(std::size_t depth, std::size_t idx, const TK& next) {
    const std::vector<TEntry>& list = Lists[depth];
    std::vector<TEntry>& child = Lists[depth + 1];
    child.clear();
    TK covered;
    for (std::size_t j = NextFit(next, list, idx); j < list.size();
         j = NextFit(next, list, j + 1)) {
        child.push_back(list[j]);
        for (std::size_t w = 0; w < W; ++w) {
            covered.V[w] |= Present[list[j].C].V[w];
        }
    }
    bool coverable = true;
    for (std::size_t w = 0; w < W; ++w) {
        coverable &= (HeldLetters(next, w) & ~covered.V[w]) == 0;
    }
    return coverable;
}

// The words of the phrase from the first on, the last two by EndWithTwo:
// a walk in depth whose stack is Frames, a frame a word. Each depth tries
// the entries of its list that fit, in order. An entry that ends the
// phrase, or after which EndWithTwo does, or after which no phrase can go
// on, gives way to the next that fits; any other takes the walk a depth
// deeper, where the list is what fits after it. A depth that runs out of
// entries takes the walk back to the one before it, which goes on after
// the entry it stood at. Source "aabb", no limit (MaxWords 4): depth 0
// takes "a", fills the list of depth 1 and splits it by letter; depth 1
// takes "a" and ends with "b b", takes "ab" and ends with "b", takes "b"
// and finds no end (no word from "b" on holds the a left), and runs out;
// depth 0 takes "ab", depth 1 "ab" (a phrase); depth 0 takes "b", after
// which no word left holds an a. Phrases: "a a b b", "a ab b", "ab ab".
template <std::size_t W, bool Polling> void TPhraseWalk<W, Polling>::Descend() {
    Frames.resize(1);
    Frames[0].Rem = Start;
    Frames[0].RemLetters = Source.LetterTotal;
    std::size_t depth = 0;
    std::size_t idx = NextFit(Start, Lists[0], 0);
    TK next;
    std::size_t left = 0;
    [[maybe_unused]] std::int64_t work = 0;
    for (;;) {
        // The words of one depth, as a loop of its own, so that the state
        // of the depth stays at hand.
        TFrame& frame = Frames[depth];
        const std::vector<TEntry>& list = Lists[depth];
        bool deeper = false;
        for (; idx < list.size() && !Stopped; idx = NextFit(frame.Rem, list, idx + 1)) {
            Take(frame.Rem, list[idx], next);
            const std::uint32_t c = list[idx].C;
            Chosen[depth] = Source.Words[c];
            left = frame.RemLetters - Source.WordLetters[c];
            if (left == 0) {
                EmitChosen(depth + 1);
            } else if (depth + 3 == MaxWords) {
                EndWithTwo(depth + 1, c, next, left);
            } else {
                // The rest of the list is tested; counted here, where the
                // count stays in a register, as this is the walk's most
                // frequent step.
                if constexpr (Polling) {
                    work += static_cast<std::int64_t>(list.size() - idx);
                    if (work >= TPhraseSearch::PollWork) {
                        Work(work);
                        work = 0;
                    }
                }
                if (FillChild(depth, idx, next)) {
                    deeper = true;
                    break;
                }
            }
        }
        if (deeper) {
            frame.Idx = idx;
            if (depth + 4 == MaxWords) {
                SplitByLetter(Lists[depth + 1]);
            }
            ++depth;
            if (Frames.size() == depth) {
                Frames.emplace_back();
            }
            Frames[depth].Rem = next;
            Frames[depth].RemLetters = left;
            idx = NextFit(next, Lists[depth], 0);
            continue;
        }
        if (Stopped || depth == 0) {
            return;
        }
        --depth;
        idx = NextFit(Frames[depth].Rem, Lists[depth], Frames[depth].Idx + 1);
    }
}

template <std::size_t W, bool Polling> std::uint64_t TPhraseWalk<W, Polling>::Run() {
    if (MaxWords == 1) {
        EndWithOne();
    } else {
        if (MaxWords <= 3) {
            SplitByLetter(Lists[0]);
        }
        if (MaxWords == 2) {
            EndWithTwo(0, 0, Start, Source.LetterTotal);
        } else {
            Descend();
        }
    }
    return Found;
}

} // namespace

TPhraseSearch::TPhraseSearch(std::string_view source, const TPhraseOptions& options)
    : Options(options) {
    std::fill(std::begin(ByteSlot), std::end(ByteSlot), -1);
    const auto count = [this](TLetter folded) {
        std::int32_t slot = SlotOf(folded);
        if (slot < 0) {
            slot = static_cast<std::int32_t>(Collected.LetterCount.size());
            Collected.LetterCount.push_back(0);
            if (folded < 256) {
                ByteSlot[folded] = slot;
            } else {
                LetterSlot.emplace(folded, slot);
            }
        }
        ++Collected.LetterCount[static_cast<std::size_t>(slot)];
        ++Collected.LetterTotal;
    };
    if (Options.Alphabet) {
        // Each word is cut on its own: a tile never spans two words (Spanish
        // "c h" is C and H, not CH).
        for (std::size_t begin = 0; begin <= source.size();) {
            const std::size_t end = std::min(source.find(' ', begin), source.size());
            const std::string_view word = source.substr(begin, end - begin);
            if (!word.empty() && !DecodeFolded(word)) {
                throw EWordQueryError(TWordQueryErrorKind::WordNotInAlphabet,
                                      "the word has letters that are no tiles of " +
                                          Options.Alphabet->Name(),
                                      "", Options.Alphabet->Name());
            }
            std::for_each(Scratch.begin(), Scratch.end(), count);
            Scratch.clear();
            begin = end + 1;
        }
        AlphabetScanPool();
        return;
    }
    // Decoded with its spaces in place: a space ends a character, so
    // "\xC3 \xA9" is two invalid bytes, never an é.
    DecodeLetters(source, Options.Chars, Scratch);
    for (TLetter c : Scratch) {
        if (c != ' ') {
            count(FoldLetter(c, Options.Chars, Options.IgnoreCase));
        }
    }
    // The word modes' scan word for the source as one word lets through
    // every line that can be a word of a phrase, under the same folding
    // (the spaces, as letters, only make it looser). A candidate holds no
    // space, so the scan need not let one through.
    TWordModes modes;
    modes.MinLetters = Options.MinLetters;
    modes.MaxLetters = Options.MaxLetters;
    modes.Chars = Options.Chars;
    modes.IgnoreCase = Options.IgnoreCase;
    for (char c : TWordQuery(source, modes).ScanSource()) {
        if (c != ' ') {
            ScanPool.push_back(c);
        }
    }
}

// As the word modes bound a single word's bytes (TWordQuery::ScanSource),
// for the source's tiles together: a candidate holds at most as many tiles
// as the source, each written with at most its own characters' worth of
// characters (ß writes SS) of four bytes each.
void TPhraseSearch::AlphabetScanPool() {
    std::vector<TTile> tiles;
    for (std::size_t c = 0; c < 256; ++c) {
        if (ByteSlot[c] >= 0) {
            tiles.push_back(static_cast<TTile>(c));
        }
    }
    for (const auto& entry : LetterSlot) {
        tiles.push_back(entry.first);
    }
    bool bytes[256];
    Options.Alphabet->BytesOfTiles(tiles, bytes);
    const std::size_t most = std::min(Collected.LetterTotal, Options.MaxLetters) * 4 *
                             Options.Alphabet->LongestTileText();
    for (int c = 0; c < 256; ++c) {
        if (bytes[c] && c != ' ') {
            ScanPool.append(most, static_cast<char>(c));
        }
    }
}

bool TPhraseSearch::DecodeFolded(std::string_view text) {
    if (Options.Alphabet) {
        return Options.Alphabet->Cut(text, Scratch);
    }
    DecodeLetters(text, Options.Chars, Scratch);
    for (TLetter& c : Scratch) {
        c = FoldLetter(c, Options.Chars, Options.IgnoreCase);
    }
    return true;
}

std::int32_t TPhraseSearch::SlotOf(TLetter folded) const {
    if (folded < 256) {
        return ByteSlot[folded];
    }
    const auto it = LetterSlot.find(folded);
    return it == LetterSlot.end() ? -1 : it->second;
}

void TPhraseSearch::AddEntry(std::string_view entry) {
    if (entry.empty() || entry.find(' ') != std::string_view::npos) {
        return;
    }
    if (!DecodeFolded(entry)) {
        return;
    }
    if (Scratch.size() < Options.MinLetters || Scratch.size() > Options.MaxLetters ||
        Scratch.size() > Collected.LetterTotal) {
        return;
    }
    ScratchCounts.assign(Collected.LetterCount.size(), 0);
    for (TLetter c : Scratch) {
        const std::int32_t slot = SlotOf(c);
        if (slot < 0) {
            return;
        }
        const auto i = static_cast<std::size_t>(slot);
        if (++ScratchCounts[i] > Collected.LetterCount[i]) {
            return;
        }
    }
    if (!Seen.emplace(entry).second) {
        return;
    }
    Collected.Words.emplace_back(entry);
    Collected.WordCounts.push_back(ScratchCounts);
    Collected.WordLetters.push_back(static_cast<std::uint32_t>(Scratch.size()));
}

namespace {

// Ends a split read of the dictionary where the poll said to stop.
struct TPollStop {};

} // namespace

void TPhraseSearch::ReadDictionary(TDictFile& file, unsigned workers) {
    if (workers > 0) {
        TParallelScan::TOptions options;
        options.Workers = workers;
        TParallelScan scan(ScanPool, file, options);
        try {
            scan.Run(
                [this](std::string_view lines) {
                    ForEachLine(lines, [this](std::string_view word) { AddEntry(word); });
                    if (Poll && !Poll()) {
                        throw TPollStop();
                    }
                },
                [](std::int64_t) {});
        } catch (const TPollStop&) {
            PollStopped = true;
        }
        return;
    }
    TForwardSink collect([this](std::string_view word) { AddEntry(word); });
    TWordScanner scanner(ScanPool, file);
    // A slice of lines or of bytes, whichever ends first, is PollWork's
    // worth of reading.
    while (scanner.Scan(1 << 16, collect, 1 << 20)) {
        if (Poll && !Poll()) {
            PollStopped = true;
            return;
        }
    }
}

std::size_t TPhraseSearch::PackedWords() const {
    std::vector<TField> fields;
    return LayOutFields(Collected.LetterCount, fields);
}

namespace {

template <std::size_t W, bool Polling>
std::uint64_t RunWalkAs(const TPhraseCandidates& candidates, const std::vector<TField>& fields,
                        std::size_t maxWords, const TPhraseSearch::TEmit& emit,
                        const TPhraseSearch::TPoll& poll, bool& pollStopped) {
    TPhraseWalk<W, Polling> walk(candidates, fields, maxWords, emit, poll);
    const std::uint64_t found = walk.Run();
    pollStopped = walk.PollStopped();
    return found;
}

// A walk without a poll is built without its counting: the finder's walk
// stays as fast as it was.
template <std::size_t W>
std::uint64_t RunWalk(const TPhraseCandidates& candidates, const std::vector<TField>& fields,
                      std::size_t maxWords, const TPhraseSearch::TEmit& emit,
                      const TPhraseSearch::TPoll& poll, bool& pollStopped) {
    if (poll) {
        return RunWalkAs<W, true>(candidates, fields, maxWords, emit, poll, pollStopped);
    }
    return RunWalkAs<W, false>(candidates, fields, maxWords, emit, poll, pollStopped);
}

} // namespace

std::uint64_t TPhraseSearch::Run(const TEmit& emit) {
    std::vector<TField> fields;
    const std::size_t words = LayOutFields(Collected.LetterCount, fields);
    if (words > 64) {
        throw std::runtime_error("Too many different letters for phrases");
    }
    if (PollStopped || Collected.LetterTotal == 0 || Collected.Words.empty()) {
        return 0;
    }
    const std::size_t maxWords = Options.MaxWords;
    if (words <= 1) {
        return RunWalk<1>(Collected, fields, maxWords, emit, Poll, PollStopped);
    }
    if (words <= 2) {
        return RunWalk<2>(Collected, fields, maxWords, emit, Poll, PollStopped);
    }
    if (words <= 4) {
        return RunWalk<4>(Collected, fields, maxWords, emit, Poll, PollStopped);
    }
    if (words <= 8) {
        return RunWalk<8>(Collected, fields, maxWords, emit, Poll, PollStopped);
    }
    if (words <= 16) {
        return RunWalk<16>(Collected, fields, maxWords, emit, Poll, PollStopped);
    }
    return RunWalk<64>(Collected, fields, maxWords, emit, Poll, PollStopped);
}
