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
    bool operator==(const TKey& other) const { return V == other.V; }
};

template <std::size_t W> struct TKeyHash {
    std::size_t operator()(const TKey<W>& key) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::uint64_t v : key.V)
            h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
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
    std::vector<std::pair<std::size_t, unsigned>> field(LetterCount.size()); // word, shift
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
            guard.V[word] |= std::uint64_t{1} << (used + width - 1);
            start.V[word] |=
                (std::uint64_t{1} << (used + width - 1)) | (std::uint64_t{LetterCount[i]} << used);
            used += width;
        }
    }
    // The lowest bit of every field.
    TK low;
    for (std::size_t i = 0; i < LetterCount.size(); ++i)
        low.V[field[i].first] |= std::uint64_t{1} << field[i].second;
    const std::size_t n = Words.size();
    std::vector<TK> keys(n);
    // The guard bits of the letters each candidate holds.
    std::vector<TK> present(n);
    std::unordered_map<TK, std::vector<std::uint32_t>, TKeyHash<W>> byKey;
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t i = 0; i < LetterCount.size(); ++i)
            keys[c].V[field[i].first] += std::uint64_t{WordCounts[c][i]} << field[i].second;
        for (std::size_t w = 0; w < W; ++w)
            present[c].V[w] = (keys[c].V[w] + guard.V[w] - low.V[w]) & guard.V[w];
        // Keyed by what is left when the word ends a phrase.
        TK rest = guard;
        for (std::size_t w = 0; w < W; ++w)
            rest.V[w] += keys[c].V[w];
        byKey[rest].push_back(static_cast<std::uint32_t>(c));
    }
    const auto take = [&](const TK& from, std::uint32_t c, TK& to) {
        bool fits = true;
        for (std::size_t w = 0; w < W; ++w) {
            to.V[w] = from.V[w] - keys[c].V[w];
            fits &= (to.V[w] & guard.V[w]) == guard.V[w];
        }
        return fits;
    };

    const std::size_t maxWords = Options.MaxWords == 0 ? LetterTotal : Options.MaxWords;
    std::vector<std::vector<std::uint32_t>> lists(maxWords + 1);
    lists[0].resize(n);
    for (std::size_t c = 0; c < n; ++c)
        lists[0][c] = static_cast<std::uint32_t>(c);
    std::vector<std::string_view> chosen(maxWords + 1);
    std::uint64_t found = 0;
    bool stopped = false;
    const auto emitChosen = [&](std::size_t count) {
        ++found;
        if (!emit(chosen.data(), count))
            stopped = true;
    };

    // Tries every list[idx..] as the word at depth, with rem letters left.
    const std::function<void(std::size_t, const TK&, std::size_t)> descend =
        [&](std::size_t depth, const TK& rem, std::size_t remLetters) {
            const std::vector<std::uint32_t>& list = lists[depth];
            TK next;
            for (std::size_t idx = 0; idx < list.size() && !stopped; ++idx) {
                const std::uint32_t c = list[idx];
                if (WordLetters[c] > remLetters || !take(rem, c, next))
                    continue;
                chosen[depth] = Words[c];
                if (WordLetters[c] == remLetters) {
                    emitChosen(depth + 1);
                    continue;
                }
                if (depth + 1 == maxWords)
                    continue;
                if (depth + 2 == maxWords) {
                    // The last word must be exactly what is left.
                    const auto it = byKey.find(next);
                    if (it == byKey.end())
                        continue;
                    for (std::uint32_t last : it->second) {
                        if (last < c)
                            continue;
                        chosen[depth + 1] = Words[last];
                        emitChosen(depth + 2);
                        if (stopped)
                            return;
                    }
                    continue;
                }
                std::vector<std::uint32_t>& child = lists[depth + 1];
                child.clear();
                const std::size_t left = remLetters - WordLetters[c];
                TK scratch;
                TK covered;
                for (std::size_t j = idx; j < list.size(); ++j) {
                    if (WordLetters[list[j]] <= left && take(next, list[j], scratch)) {
                        child.push_back(list[j]);
                        for (std::size_t w = 0; w < W; ++w)
                            covered.V[w] |= present[list[j]].V[w];
                    }
                }
                // Every letter left must be in one of the words left.
                bool coverable = true;
                for (std::size_t w = 0; w < W; ++w) {
                    const std::uint64_t needed =
                        ((next.V[w] & ~guard.V[w]) + guard.V[w] - low.V[w]) & guard.V[w];
                    coverable &= (needed & ~covered.V[w]) == 0;
                }
                if (coverable)
                    descend(depth + 1, next, left);
            }
        };
    if (LetterTotal > 0 && n > 0)
        descend(0, start, LetterTotal);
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
