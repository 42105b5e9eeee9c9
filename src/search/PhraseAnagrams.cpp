#include "search/PhraseAnagrams.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

#include "search/DictScan.h"
#include "search/WordModes.h"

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
        for (std::size_t w = 0; w < W; ++w)
            same &= V[w] == other.V[w];
        return same;
    }
};

template <std::size_t W> std::uint64_t MixKey(const TKey<W>& key) {
    std::uint64_t h = 0;
    for (std::uint64_t v : key.V)
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h;
}

// The candidates that can be the last word of a phrase, by the packed counts
// they leave when they end it: an open-addressing table (a power of two of
// slots, at most half of them used, found by the top bits of the key's mix)
// over runs of candidate numbers in ascending order. Looking up what is left
// before the last word gives every word that ends the phrase there.
template <std::size_t W> class TLastWords {
  public:
    explicit TLastWords(const std::vector<TKey<W>>& rests) {
        Order.resize(rests.size());
        for (std::size_t c = 0; c < rests.size(); ++c)
            Order[c] = static_cast<std::uint32_t>(c);
        std::stable_sort(Order.begin(), Order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return rests[a].V < rests[b].V; });
        unsigned bits = 3;
        while ((std::size_t{1} << bits) < 2 * rests.size())
            ++bits;
        Shift = 64 - bits;
        Mask = (std::size_t{1} << bits) - 1;
        Slots.resize(Mask + 1);
        for (std::size_t begin = 0; begin < Order.size();) {
            const TKey<W>& key = rests[Order[begin]];
            std::size_t end = begin + 1;
            while (end < Order.size() && rests[Order[end]] == key)
                ++end;
            std::size_t i = MixKey(key) >> Shift;
            while (Slots[i].End != 0)
                i = (i + 1) & Mask;
            Slots[i] = {key, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
            begin = end;
        }
    }

    // The candidates that leave key, ascending, as [first, last); empty when
    // none does.
    std::pair<const std::uint32_t*, const std::uint32_t*> Find(const TKey<W>& key) const {
        for (std::size_t i = MixKey(key) >> Shift;; i = (i + 1) & Mask) {
            const TSlot& slot = Slots[i];
            if (slot.End == 0)
                return {nullptr, nullptr};
            if (slot.Key == key)
                return {Order.data() + slot.Begin, Order.data() + slot.End};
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

} // namespace

TPhraseSearch::TPhraseSearch(std::string_view source, const TPhraseOptions& options)
    : Options(options) {
    std::fill(std::begin(ByteSlot), std::end(ByteSlot), -1);
    // Decoded with its spaces in place: a space ends a character, so
    // "\xC3 \xA9" is two invalid bytes, never an é.
    DecodeLetters(source, Options.Chars, Scratch);
    for (TLetter c : Scratch) {
        if (c == ' ')
            continue;
        const TLetter folded = FoldLetter(c, Options.Chars, Options.IgnoreCase);
        std::int32_t slot = SlotOf(folded);
        if (slot < 0) {
            slot = static_cast<std::int32_t>(LetterCount.size());
            LetterCount.push_back(0);
            if (folded < 256)
                ByteSlot[folded] = slot;
            else
                LetterSlot.emplace(folded, slot);
        }
        ++LetterCount[static_cast<std::size_t>(slot)];
        ++LetterTotal;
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
        if (c != ' ')
            ScanPool.push_back(c);
    }
}

std::int32_t TPhraseSearch::SlotOf(TLetter folded) const {
    if (folded < 256)
        return ByteSlot[folded];
    const auto it = LetterSlot.find(folded);
    return it == LetterSlot.end() ? -1 : it->second;
}

void TPhraseSearch::AddEntry(std::string_view entry) {
    if (entry.empty() || entry.find(' ') != std::string_view::npos)
        return;
    DecodeLetters(entry, Options.Chars, Scratch);
    if (Scratch.size() < Options.MinLetters || Scratch.size() > Options.MaxLetters ||
        Scratch.size() > LetterTotal)
        return;
    ScratchCounts.assign(LetterCount.size(), 0);
    for (TLetter c : Scratch) {
        const std::int32_t slot = SlotOf(FoldLetter(c, Options.Chars, Options.IgnoreCase));
        if (slot < 0)
            return;
        const auto i = static_cast<std::size_t>(slot);
        if (++ScratchCounts[i] > LetterCount[i])
            return;
    }
    if (!Seen.emplace(entry).second)
        return;
    Words.emplace_back(entry);
    WordCounts.push_back(ScratchCounts);
    WordLetters.push_back(static_cast<std::uint32_t>(Scratch.size()));
}

void TPhraseSearch::ReadDictionary(TDictFile& file) {
    TForwardSink collect([this](std::string_view word) { AddEntry(word); });
    TWordScanner scanner(ScanPool, file);
    while (scanner.Scan(1 << 16, collect)) {
    }
}

template <std::size_t W> std::uint64_t TPhraseSearch::Search(const TEmit& emit) {
    using TK = TKey<W>;
    // Lay out the fields.
    TK guard;
    TK start;
    TK low; // the lowest bit of every field
    std::vector<std::pair<std::size_t, unsigned>> field(LetterCount.size()); // word, shift
    // Each letter's guard bit, and the letter whose guard bit is bit b of
    // word w: letterAt[w * 64 + b].
    std::vector<std::uint64_t> guardBit(LetterCount.size());
    std::vector<std::uint32_t> letterAt(W * 64, 0);
    {
        std::size_t word = 0;
        unsigned used = 0;
        for (std::size_t i = 0; i < LetterCount.size(); ++i) {
            unsigned width = 1;
            while ((std::uint64_t{1} << (width - 1)) <= LetterCount[i])
                ++width;
            if (used + width > 64) {
                ++word;
                used = 0;
            }
            field[i] = {word, used};
            guardBit[i] = std::uint64_t{1} << (used + width - 1);
            letterAt[word * 64 + used + width - 1] = static_cast<std::uint32_t>(i);
            guard.V[word] |= guardBit[i];
            start.V[word] |= guardBit[i] | (std::uint64_t{LetterCount[i]} << used);
            low.V[word] |= std::uint64_t{1} << used;
            used += width;
        }
    }
    const std::size_t n = Words.size();
    std::vector<TK> keys(n);
    // The guard bits of the letters each candidate holds.
    std::vector<TK> present(n);
    // What is left before a candidate that ends a phrase.
    std::vector<TK> rests(n);
    // Bit k: some candidate has k letters (k < 64).
    std::uint64_t lengths = 0;
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t i = 0; i < LetterCount.size(); ++i)
            keys[c].V[field[i].first] += std::uint64_t{WordCounts[c][i]} << field[i].second;
        for (std::size_t w = 0; w < W; ++w) {
            present[c].V[w] = (keys[c].V[w] + guard.V[w] - low.V[w]) & guard.V[w];
            rests[c].V[w] = guard.V[w] + keys[c].V[w];
        }
        lengths |= WordLetters[c] < 64 ? std::uint64_t{1} << WordLetters[c] : 0;
    }
    const TLastWords<W> lastWords(rests);
    // A candidate as the lists hold it: its counts beside its number, so
    // that the test of a list is one pass over memory in order.
    struct TEntry {
        TK Key;
        std::uint32_t C;
    };
    // Whether the candidate's letters are all in from; to: what is left.
    const auto take = [&](const TK& from, const TEntry& entry, TK& to) {
        bool fits = true;
        for (std::size_t w = 0; w < W; ++w) {
            to.V[w] = from.V[w] - entry.Key.V[w];
            fits &= (to.V[w] & guard.V[w]) == guard.V[w];
        }
        return fits;
    };
    // The first of list[idx..] whose letters are all in from, or the end:
    // the innermost loop of the search, kept free of everything else.
    const auto nextFit = [g = guard](const TK& from, const std::vector<TEntry>& list,
                                     std::size_t idx) {
        const TEntry* entries = list.data();
        const std::size_t size = list.size();
        for (; idx < size; ++idx) {
            bool fits = true;
            for (std::size_t w = 0; w < W; ++w)
                fits &= ((from.V[w] - entries[idx].Key.V[w]) & g.V[w]) == g.V[w];
            if (fits)
                break;
        }
        return idx;
    };

    // Every word takes a letter at least: more words than letters is no limit.
    const std::size_t maxWords =
        Options.MaxWords == 0 ? LetterTotal : std::min<std::size_t>(Options.MaxWords, LetterTotal);
    std::vector<std::vector<TEntry>> lists(maxWords + 1);
    lists[0].resize(n);
    for (std::size_t c = 0; c < n; ++c)
        lists[0][c] = {keys[c], static_cast<std::uint32_t>(c)};
    std::vector<std::string_view> chosen(maxWords + 1);
    std::uint64_t found = 0;
    bool stopped = false;
    const auto emitChosen = [&](std::size_t count) {
        ++found;
        if (!emit(chosen.data(), count))
            stopped = true;
    };

    // The list the last two words come from, split by letter: the entries
    // that hold each letter of the source, in the list's order.
    std::vector<std::vector<TEntry>> byLetter(LetterCount.size());
    const auto splitByLetter = [&](const std::vector<TEntry>& list) {
        for (std::vector<TEntry>& part : byLetter)
            part.clear();
        for (const TEntry& entry : list) {
            for (std::size_t w = 0; w < W; ++w) {
                for (std::uint64_t bits = present[entry.C].V[w]; bits != 0; bits &= bits - 1)
                    byLetter[letterAt[w * 64 + static_cast<unsigned>(__builtin_ctzll(bits))]]
                        .push_back(entry);
            }
        }
    };
    // The phrases found at one node, as first << 32 | (second + 1), or
    // word << 32 for a word alone: those found from their first word come
    // in order, those found from their second are sorted and merged in.
    std::vector<std::uint64_t> ends;
    std::vector<std::uint64_t> backEnds;

    // The last two words (or one), both from the candidates numbered lowest
    // on, which byLetter holds split by letter. Either word holds the letter
    // left that the fewest of them hold, so only those are tried as one
    // word, each with a lookup of what is left for the other; a pair whose
    // words both hold it is taken from its lower word only. Those found are
    // sorted into the order of the phrases.
    const auto endWithTwo = [&](std::size_t depth, std::uint32_t lowest, const TK& rem,
                                std::size_t remLetters) {
        std::size_t rare = byLetter.size();
        std::size_t fewest = ~std::size_t{0};
        for (std::size_t w = 0; w < W; ++w) {
            const std::uint64_t held =
                ((rem.V[w] & ~guard.V[w]) + guard.V[w] - low.V[w]) & guard.V[w];
            for (std::uint64_t bits = held; bits != 0; bits &= bits - 1) {
                const std::uint32_t letter =
                    letterAt[w * 64 + static_cast<unsigned>(__builtin_ctzll(bits))];
                if (byLetter[letter].size() < fewest) {
                    fewest = byLetter[letter].size();
                    rare = letter;
                }
            }
        }
        if (rare == byLetter.size())
            return;
        const std::vector<TEntry>& part = byLetter[rare];
        const std::size_t rareWord = field[rare].first;
        const std::uint64_t rareBit = guardBit[rare];
        ends.clear();
        backEnds.clear();
        const std::size_t from = static_cast<std::size_t>(
            std::lower_bound(part.begin(), part.end(), lowest,
                             [](const TEntry& e, std::uint32_t c) { return e.C < c; }) -
            part.begin());
        TK next;
        for (std::size_t idx = nextFit(rem, part, from); idx < part.size();
             idx = nextFit(rem, part, idx + 1)) {
            take(rem, part[idx], next);
            const std::uint32_t x = part[idx].C;
            const std::size_t left = remLetters - WordLetters[x];
            if (left == 0) {
                ends.push_back(std::uint64_t{x} << 32);
                continue;
            }
            if (left < 64 && (lengths >> left & 1) == 0)
                continue;
            const auto [first, last] = lastWords.Find(next);
            for (const std::uint32_t* it = first; it != last; ++it) {
                const std::uint32_t y = *it;
                if (y < lowest || (y < x && (present[y].V[rareWord] & rareBit) != 0))
                    continue;
                if (y < x)
                    backEnds.push_back(std::uint64_t{y} << 32 | (x + 1));
                else
                    ends.push_back(std::uint64_t{x} << 32 | (y + 1));
            }
        }
        std::sort(backEnds.begin(), backEnds.end());
        std::size_t i = 0;
        std::size_t j = 0;
        while (!stopped && (i < ends.size() || j < backEnds.size())) {
            const std::uint64_t end =
                j == backEnds.size() || (i < ends.size() && ends[i] < backEnds[j]) ? ends[i++]
                                                                                   : backEnds[j++];
            chosen[depth] = Words[end >> 32];
            const auto second = static_cast<std::uint32_t>(end);
            if (second == 0) {
                emitChosen(depth + 1);
            } else {
                chosen[depth + 1] = Words[second - 1];
                emitChosen(depth + 2);
            }
        }
    };

    // Tries every list[idx..] as the word at depth, with rem letters left;
    // depth + 2 < maxWords.
    const auto descend = [&](const auto& self, std::size_t depth, const TK& rem,
                             std::size_t remLetters) -> void {
        const std::vector<TEntry>& list = lists[depth];
        TK next;
        for (std::size_t idx = nextFit(rem, list, 0); idx < list.size() && !stopped;
             idx = nextFit(rem, list, idx + 1)) {
            take(rem, list[idx], next);
            const std::uint32_t c = list[idx].C;
            chosen[depth] = Words[c];
            const std::size_t left = remLetters - WordLetters[c];
            if (left == 0) {
                emitChosen(depth + 1);
                continue;
            }
            if (depth + 3 == maxWords) {
                endWithTwo(depth + 1, c, next, left);
                continue;
            }
            std::vector<TEntry>& child = lists[depth + 1];
            child.clear();
            TK covered;
            for (std::size_t j = nextFit(next, list, idx); j < list.size();
                 j = nextFit(next, list, j + 1)) {
                child.push_back(list[j]);
                for (std::size_t w = 0; w < W; ++w)
                    covered.V[w] |= present[list[j].C].V[w];
            }
            // Every letter left must be in one of the words left.
            bool coverable = true;
            for (std::size_t w = 0; w < W; ++w) {
                const std::uint64_t needed =
                    ((next.V[w] & ~guard.V[w]) + guard.V[w] - low.V[w]) & guard.V[w];
                coverable &= (needed & ~covered.V[w]) == 0;
            }
            if (!coverable)
                continue;
            if (depth + 4 == maxWords)
                splitByLetter(child);
            self(self, depth + 1, next, left);
        }
    };

    if (LetterTotal == 0 || n == 0)
        return 0;
    if (maxWords == 1) {
        for (std::size_t c = 0; c < n && !stopped; ++c) {
            if (WordLetters[c] == LetterTotal && rests[c] == start) {
                chosen[0] = Words[c];
                emitChosen(1);
            }
        }
    } else {
        if (maxWords <= 3)
            splitByLetter(lists[0]);
        if (maxWords == 2)
            endWithTwo(0, 0, start, LetterTotal);
        else
            descend(descend, 0, start, LetterTotal);
    }
    return found;
}

std::uint64_t TPhraseSearch::Run(const TEmit& emit) {
    // Bits the packed counts need, a field never straddling two words.
    std::size_t words = 1;
    unsigned used = 0;
    for (std::uint32_t count : LetterCount) {
        unsigned width = 1;
        while ((std::uint64_t{1} << (width - 1)) <= count)
            ++width;
        if (used + width > 64) {
            ++words;
            used = 0;
        }
        used += width;
    }
    if (words <= 1)
        return Search<1>(emit);
    if (words <= 2)
        return Search<2>(emit);
    if (words <= 4)
        return Search<4>(emit);
    if (words <= 8)
        return Search<8>(emit);
    if (words <= 16)
        return Search<16>(emit);
    if (words <= 64)
        return Search<64>(emit);
    throw std::runtime_error("Too many different letters for phrases");
}
