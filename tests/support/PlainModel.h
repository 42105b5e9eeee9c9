#pragma once
// The line rules and the modes in their plainest form, one rule per
// statement, around the core's plain letter pool test: what the fast scanner
// is checked against.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uchar.h>

#include "search/words/Alphabet.h"
#include "support/LetterPool.h"

namespace Plain {

struct TScanResult {
    std::vector<std::string> Hits;
    std::uint64_t Lines = 0;
};

inline bool CanBuild(std::string_view source, std::string_view candidate) {
    SourceWord = source;
    ClearLetterCounts();
    CountSourceLetters();
    return CanBuildWord(candidate);
}

// The single-word modes of vortello-find.
struct TModes {
    unsigned Blanks = 0;
    std::size_t MinLetters = 0;
    std::size_t MaxLetters = ~std::size_t{0};
    bool Exact = false;
    bool HasPattern = false;
    std::string Pattern;
    bool Chars = false;
    bool IgnoreCase = false;
    // Letters are this alphabet's tiles (see TileMatches); chars and
    // ignoreCase then do not apply.
    std::shared_ptr<const TAlphabet> Alphabet;
};

// The text cut into letters, each kept as its bytes: single bytes, or with
// chars the characters of UTF-8, where a byte outside a valid sequence is a
// letter alone.
inline std::vector<std::string> SplitLetters(std::string_view text, bool chars) {
    std::vector<std::string> letters;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        if (chars) {
            const auto b = [&](std::size_t k) {
                return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
            };
            const auto cont = [&](std::size_t k, int low, int high) {
                return b(k) >= low && b(k) <= high;
            };
            const unsigned char c = b(i);
            if (c >= 0xC2 && c <= 0xDF && cont(i + 1, 0x80, 0xBF)) {
                length = 2;
            } else if (c == 0xE0 && cont(i + 1, 0xA0, 0xBF) && cont(i + 2, 0x80, 0xBF)) {
                length = 3;
            } else if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) &&
                       cont(i + 1, 0x80, 0xBF) && cont(i + 2, 0x80, 0xBF)) {
                length = 3;
            } else if (c == 0xED && cont(i + 1, 0x80, 0x9F) && cont(i + 2, 0x80, 0xBF)) {
                length = 3;
            } else if (c == 0xF0 && cont(i + 1, 0x90, 0xBF) && cont(i + 2, 0x80, 0xBF) &&
                       cont(i + 3, 0x80, 0xBF)) {
                length = 4;
            } else if (c >= 0xF1 && c <= 0xF3 && cont(i + 1, 0x80, 0xBF) &&
                       cont(i + 2, 0x80, 0xBF) && cont(i + 3, 0x80, 0xBF)) {
                length = 4;
            } else if (c == 0xF4 && cont(i + 1, 0x80, 0x8F) && cont(i + 2, 0x80, 0xBF) &&
                       cont(i + 3, 0x80, 0xBF)) {
                length = 4;
            }
        }
        letters.emplace_back(text.substr(i, length));
        i += length;
    }
    return letters;
}

// A letter as a number: its code point, or (a lone byte) 0x110000 + byte.
inline std::int32_t LetterValue(const std::string& letter, bool chars) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(letter[k]); };
    if (!chars || letter.size() == 1) {
        return chars && b(0) >= 0x80 ? 0x110000 + b(0) : b(0);
    }
    std::int32_t value = b(0) & (0x7F >> letter.size());
    for (std::size_t k = 1; k < letter.size(); ++k) {
        value = (value << 6) | (b(k) & 0x3F);
    }
    return value;
}

inline std::int32_t FoldLetter(std::int32_t value, const TModes& modes) {
    if (!modes.IgnoreCase) {
        return value;
    }
    if (!modes.Chars) {
        return value >= 'A' && value <= 'Z' ? value + 32 : value;
    }
    return value >= 0x110000 ? value : static_cast<std::int32_t>(u_foldCase(value, 0));
}

// Every letter whose fold is f (f among them), from one walk over all
// letters: a letter matches a range under the folding when one of these
// lies in it.
inline std::vector<std::int32_t> SameFold(std::int32_t f, const TModes& modes) {
    // The letters each fold takes in besides itself.
    static const auto Others = [] {
        std::array<std::map<std::int32_t, std::vector<std::int32_t>>, 2> byMode;
        for (int chars = 0; chars < 2; ++chars) {
            TModes folding;
            folding.IgnoreCase = true;
            folding.Chars = chars != 0;
            const std::int32_t end = folding.Chars ? 0x110000 + 256 : 256;
            for (std::int32_t c = 0; c < end; ++c) {
                if (FoldLetter(c, folding) != c) {
                    byMode[chars][FoldLetter(c, folding)].push_back(c);
                }
            }
        }
        return byMode;
    }();
    std::vector<std::int32_t> same{f};
    const auto& byFold = Others[modes.Chars ? 1 : 0];
    if (const auto it = byFold.find(f); it != byFold.end()) {
        same.insert(same.end(), it->second.begin(), it->second.end());
    }
    return same;
}

// Whether the glob pattern[p..] matches letters[l..], one rule at a time
// and by plain recursion. The pattern must be well formed.
inline bool GlobMatches(const std::vector<std::int32_t>& pattern, std::size_t p,
                        const std::vector<std::int32_t>& letters, std::size_t l,
                        const TModes& modes) {
    if (p == pattern.size()) {
        return l == letters.size();
    }
    if (pattern[p] == '*') {
        for (std::size_t k = l; k <= letters.size(); ++k) {
            if (GlobMatches(pattern, p + 1, letters, k, modes)) {
                return true;
            }
        }
        return false;
    }
    if (l == letters.size()) {
        return false;
    }
    const std::int32_t c = letters[l];
    const std::int32_t f = FoldLetter(c, modes);
    if (pattern[p] == '?') {
        return GlobMatches(pattern, p + 1, letters, l + 1, modes);
    }
    if (pattern[p] == '[') {
        std::size_t k = p + 1;
        const bool negated = k < pattern.size() && pattern[k] == '!';
        if (negated) {
            ++k;
        }
        bool in = false;
        bool first = true;
        while (k < pattern.size() && (first || pattern[k] != ']')) {
            first = false;
            if (pattern[k] == '\\') {
                ++k;
            }
            const std::int32_t low = pattern[k++];
            std::int32_t high = low;
            if (k + 1 < pattern.size() && pattern[k] == '-' && pattern[k + 1] != ']') {
                k += 1;
                if (pattern[k] == '\\') {
                    ++k;
                }
                high = pattern[k++];
            }
            const bool plainIn = c >= low && c <= high;
            bool foldedIn = false;
            if (modes.IgnoreCase) {
                for (std::int32_t other : SameFold(f, modes)) {
                    foldedIn = foldedIn || (other >= low && other <= high);
                }
            }
            in = in || plainIn || foldedIn;
        }
        return in != negated && GlobMatches(pattern, k + 1, letters, l + 1, modes);
    }
    std::size_t k = p;
    if (pattern[k] == '\\') {
        ++k;
    }
    return f == FoldLetter(pattern[k], modes) && GlobMatches(pattern, k + 1, letters, l + 1, modes);
}

// Whether a glob is well formed: every [ closed, no backslash at the end.
inline bool GlobWellFormed(const std::vector<std::int32_t>& pattern) {
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] == '\\') {
            if (++k == pattern.size()) {
                return false;
            }
        } else if (pattern[k] == '[') {
            ++k;
            if (k < pattern.size() && pattern[k] == '!') {
                ++k;
            }
            bool first = true;
            for (;; ++k) {
                if (k >= pattern.size()) {
                    return false;
                }
                if (pattern[k] == ']' && !first) {
                    break;
                }
                first = false;
                if (pattern[k] == '\\' && ++k == pattern.size()) {
                    return false;
                }
            }
        }
    }
    return true;
}

inline std::vector<std::int32_t> LetterValues(std::string_view text, const TModes& modes) {
    std::vector<std::int32_t> values;
    for (const std::string& letter : SplitLetters(text, modes.Chars)) {
        values.push_back(LetterValue(letter, modes.Chars));
    }
    return values;
}

// Tiles as pattern letters: far above the glob's own characters, in the
// alphabet's order.
constexpr std::int32_t TileBase = 0x200000;

// A glob with the letters of an alphabet's pattern made tiles, in the form
// GlobMatches reads: a run of letters outside brackets is cut as a word is
// (RR is one tile), each end of a range names one tile. None when a letter
// names no tile (or a run none), as the query then refuses the pattern.
inline std::optional<std::vector<std::int32_t>> TilePattern(std::string_view pattern,
                                                            const TAlphabet& alphabet) {
    const std::vector<std::string> chars = SplitLetters(pattern, true);
    std::vector<std::int32_t> glob;
    std::vector<TTile> tiles;
    bool ok = true;
    // The one tile of a character, else none.
    const auto tileOf = [&](const std::string& c) {
        if (!alphabet.Cut(c, tiles) || tiles.size() != 1) {
            ok = false;
        }
        return ok ? TileBase + tiles[0] : 0;
    };
    std::size_t i = 0;
    while (i < chars.size() && ok) {
        const std::string& c = chars[i];
        if (c == "?" || c == "*") {
            glob.push_back(c[0]);
            ++i;
        } else if (c == "[") {
            glob.push_back('[');
            ++i;
            if (i < chars.size() && chars[i] == "!") {
                glob.push_back('!');
                ++i;
            }
            bool first = true;
            // The next character, taken literally after a backslash.
            const auto literal = [&]() -> const std::string* {
                if (chars[i] == "\\" && ++i == chars.size()) {
                    return nullptr;
                }
                return &chars[i++];
            };
            while (i < chars.size() && (first || chars[i] != "]")) {
                first = false;
                const std::string* low = literal();
                if (low == nullptr) {
                    return std::nullopt;
                }
                glob.push_back(tileOf(*low));
                if (i + 1 < chars.size() && chars[i] == "-" && chars[i + 1] != "]") {
                    glob.push_back('-');
                    ++i;
                    const std::string* high = literal();
                    if (high == nullptr) {
                        return std::nullopt;
                    }
                    glob.push_back(tileOf(*high));
                }
            }
            if (i == chars.size()) {
                return std::nullopt; // no ]
            }
            glob.push_back(']');
            ++i;
        } else {
            std::string run;
            while (i < chars.size() && chars[i] != "?" && chars[i] != "*" && chars[i] != "[") {
                if (chars[i] == "\\" && ++i == chars.size()) {
                    return std::nullopt; // a backslash at the end
                }
                run += chars[i++];
            }
            if (!alphabet.Cut(run, tiles)) {
                return std::nullopt;
            }
            for (TTile t : tiles) {
                glob.push_back(TileBase + t);
            }
        }
    }
    if (!ok) {
        return std::nullopt;
    }
    return glob;
}

// The test of one line under the modes with an alphabet, in tiles: the
// word and the line cut by the alphabet (a line it cannot cut is no hit),
// then the length, the tiles as a multiset with blanks for the rest, and
// the pattern. The word and pattern must be ones the alphabet takes.
inline bool TileMatches(std::string_view source, std::string_view line, const TModes& modes) {
    std::vector<TTile> word, tiles;
    if (line.empty() || !modes.Alphabet->Cut(source, word) || !modes.Alphabet->Cut(line, tiles)) {
        return false;
    }
    if (tiles.size() < modes.MinLetters || tiles.size() > modes.MaxLetters) {
        return false;
    }
    if (modes.Exact && tiles.size() != word.size() + modes.Blanks) {
        return false;
    }
    std::map<TTile, int> pool;
    for (TTile t : word) {
        ++pool[t];
    }
    unsigned blanksUsed = 0;
    for (TTile t : tiles) {
        if (pool[t]-- <= 0) {
            ++blanksUsed;
        }
    }
    if (blanksUsed > modes.Blanks) {
        return false;
    }
    if (!modes.HasPattern) {
        return true;
    }
    std::vector<std::int32_t> letters;
    for (TTile t : tiles) {
        letters.push_back(TileBase + t);
    }
    TModes asWritten;
    return GlobMatches(*TilePattern(modes.Pattern, *modes.Alphabet), 0, letters, 0, asWritten);
}

// What the rack's tiles score of a hit: each of its tiles the rack still
// holds counts the tile's value; the others come from blanks.
inline std::int64_t TileScore(std::string_view source, std::string_view hit,
                              const TAlphabet& alphabet) {
    std::vector<TTile> word, tiles;
    if (!alphabet.Cut(source, word) || !alphabet.Cut(hit, tiles)) {
        return 0;
    }
    std::map<TTile, int> rack;
    for (TTile t : word) {
        ++rack[t];
    }
    std::int64_t score = 0;
    for (TTile t : tiles) {
        if (rack[t]-- > 0) {
            score += alphabet.TileValue(t);
        }
    }
    return score;
}

// The test of one line's text under the modes.
inline bool Matches(std::string_view source, std::string_view line, const TModes& modes) {
    if (modes.Alphabet) {
        return TileMatches(source, line, modes);
    }
    if (line.empty()) {
        return false;
    }
    const std::vector<std::int32_t> word = LetterValues(source, modes);
    const std::vector<std::int32_t> letters = LetterValues(line, modes);
    if (letters.size() < modes.MinLetters || letters.size() > modes.MaxLetters) {
        return false;
    }
    if (modes.Exact && letters.size() != word.size() + modes.Blanks) {
        return false;
    }
    std::map<std::int32_t, int> pool;
    for (std::int32_t c : word) {
        ++pool[FoldLetter(c, modes)];
    }
    unsigned blanksUsed = 0;
    for (std::int32_t c : letters) {
        if (pool[FoldLetter(c, modes)]-- <= 0) {
            ++blanksUsed;
        }
    }
    if (blanksUsed > modes.Blanks) {
        return false;
    }
    return !modes.HasPattern ||
           GlobMatches(LetterValues(modes.Pattern, modes), 0, letters, 0, modes);
}

// The lines of a file under the line rules, the empty ones included.
inline std::vector<std::string> Lines(std::string_view file) {
    std::string text;
    for (char c : file) {
        if (c != '\r') {
            text.push_back(c);
        }
    }
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        if (!line.empty() && line[0] == '\x1a') {
            break;
        }
        const std::size_t ctrlZ = line.find('\x1a');
        if (ctrlZ != std::string::npos) {
            line.resize(ctrlZ);
        }
        lines.push_back(line);
        if (lf == std::string::npos) {
            break;
        }
        pos = lf + 1;
    }
    return lines;
}

inline TScanResult Scan(std::string_view file, std::string_view source, const TModes& modes) {
    TScanResult result;
    for (const std::string& line : Lines(file)) {
        ++result.Lines;
        if (Matches(source, line, modes)) {
            result.Hits.push_back(line);
        }
    }
    return result;
}

inline TScanResult Scan(std::string_view file, std::string_view source) {
    // Every carriage return is dropped.
    std::string text;
    for (char c : file) {
        if (c != '\r') {
            text.push_back(c);
        }
    }
    TScanResult result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        if (!line.empty() && line[0] == '\x1a') {
            break; // Ctrl-Z at a line's start ends the file
        }
        const std::size_t ctrlZ = line.find('\x1a');
        if (ctrlZ != std::string::npos) {
            line.resize(ctrlZ); // inside a line it ends the line's text
        }
        ++result.Lines;
        if (!line.empty() && CanBuild(source, line)) {
            result.Hits.push_back(line);
        }
        if (lf == std::string::npos) {
            break;
        }
        pos = lf + 1;
    }
    return result;
}

// The options of phrase anagrams.
struct TPhraseModes {
    std::size_t MaxWords = 0; // 0: no limit
    std::size_t MinLetters = 0;
    std::size_t MaxLetters = ~std::size_t{0};
    bool Chars = false;
    bool IgnoreCase = false;
    // With a game alphabet: a word's tiles (false when it cannot be
    // played). Letters are then tiles, each word of the source cut alone.
    std::function<bool(std::string_view, std::vector<std::int32_t>&)> Tiles;
    // Stop after this many phrases.
    std::size_t Most = ~std::size_t{0};
};

// Phrase anagrams by brute force: the distinct entries in dictionary order
// (no space, letters within the bounds, each folded letter at most as often
// as in the source), then every never-decreasing sequence of them up to
// maxWords long whose folded letters are, as a multiset, exactly those of
// the source without its spaces; in lexicographic order of the sequences.
inline std::vector<std::string> Phrases(std::string_view file, std::string_view source,
                                        const TPhraseModes& p) {
    TModes modes;
    modes.Chars = p.Chars;
    modes.IgnoreCase = p.IgnoreCase;
    // The (folded) letters of text, spaces aside, and whether it can be
    // played.
    const auto count = [&](std::string_view text, std::map<std::int32_t, int>& counts) {
        counts.clear();
        if (!p.Tiles) {
            for (std::int32_t c : LetterValues(text, modes)) {
                if (c != ' ') {
                    ++counts[FoldLetter(c, modes)];
                }
            }
            return true;
        }
        std::vector<std::int32_t> cut;
        std::size_t begin = 0;
        while (begin <= text.size()) {
            std::size_t end = text.find(' ', begin);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            if (end > begin) {
                if (!p.Tiles(text.substr(begin, end - begin), cut)) {
                    return false;
                }
                for (std::int32_t t : cut) {
                    ++counts[t];
                }
            }
            begin = end + 1;
        }
        return true;
    };
    const auto letters = [&](std::string_view text) {
        std::map<std::int32_t, int> counts;
        count(text, counts);
        return counts;
    };
    const auto size = [](const std::map<std::int32_t, int>& counts) {
        std::size_t n = 0;
        for (const auto& entry : counts) {
            n += static_cast<std::size_t>(entry.second);
        }
        return n;
    };
    const auto within = [](const std::map<std::int32_t, int>& part,
                           const std::map<std::int32_t, int>& whole) {
        for (const auto& [c, n] : part) {
            const auto it = whole.find(c);
            if (it == whole.end() || it->second < n) {
                return false;
            }
        }
        return true;
    };
    const std::map<std::int32_t, int> target = letters(source);
    std::vector<std::string> words;
    std::vector<std::map<std::int32_t, int>> wordLetters;
    for (const std::string& line : Lines(file)) {
        std::map<std::int32_t, int> counts;
        if (line.empty() || line.find(' ') != std::string::npos || !count(line, counts)) {
            continue;
        }
        const std::size_t n = p.Tiles ? size(counts) : LetterValues(line, modes).size();
        if (n < p.MinLetters || n > p.MaxLetters || !within(counts, target) ||
            std::find(words.begin(), words.end(), line) != words.end()) {
            continue;
        }
        words.push_back(line);
        wordLetters.push_back(counts);
    }
    std::vector<std::string> phrases;
    std::vector<std::size_t> picked;
    std::map<std::int32_t, int> used;
    const std::function<void(std::size_t)> extend = [&](std::size_t from) {
        if (phrases.size() >= p.Most) {
            return;
        }
        if (!picked.empty() && used == target) {
            std::string phrase;
            for (std::size_t i : picked) {
                phrase += (phrase.empty() ? "" : " ") + words[i];
            }
            phrases.push_back(phrase);
            return;
        }
        if (p.MaxWords != 0 && picked.size() == p.MaxWords) {
            return;
        }
        for (std::size_t i = from; i < words.size(); ++i) {
            const std::map<std::int32_t, int> before = used;
            for (const auto& [c, n] : wordLetters[i]) {
                used[c] += n;
            }
            if (within(used, target)) {
                picked.push_back(i);
                extend(i);
                picked.pop_back();
            }
            used = before;
        }
    };
    if (!target.empty()) {
        extend(0);
    }
    return phrases;
}

} // namespace Plain
