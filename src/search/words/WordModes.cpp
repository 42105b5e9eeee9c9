#include "search/words/WordModes.h"

#include "search/words/Utf8.h"

#include <algorithm>

TWordQuery::TWordQuery(std::string_view word, const TWordModes& modes)
    : Word(word), Options(modes) {
    if (Options.Blanks > TWordModes::MaxBlanks) {
        throw EWordQueryError(TWordQueryErrorKind::BlanksRange,
                              "blanks must be from 0 to " + std::to_string(TWordModes::MaxBlanks));
    }
    for (int c = 0; c < 256; ++c) {
        FoldByte[c] = static_cast<unsigned char>(FoldLetter(c, false, Options.IgnoreCase));
    }
    if (!Decode(word, WordLetters)) {
        throw EWordQueryError(TWordQueryErrorKind::WordNotInAlphabet,
                              "the word has letters that are no tiles of " +
                                  Options.Alphabet->Name(),
                              "", Options.Alphabet->Name());
    }
    for (TLetter c : WordLetters) {
        const TLetter f = Fold(c);
        if (f < 256) {
            ++PoolBytes[f];
            continue;
        }
        const auto [slot, added] = PoolSlots.emplace(f, PoolCounts.size());
        if (added) {
            PoolCounts.push_back(0);
        }
        ++PoolCounts[slot->second];
    }
    std::copy(std::begin(PoolBytes), std::end(PoolBytes), PoolLeft);
    PoolPacked = !Decoded() && PackedPool.Build(PoolBytes, FoldByte);
    PoolFits =
        !Decoded() && !PoolPacked && Options.Blanks == 0 && FitPool.Build(PoolBytes, FoldByte);
    if (Decoded()) {
        PreparePlainLines();
    }
    if (Options.HasPattern) {
        CompilePattern(Options.Pattern);
    }
}

void TWordQuery::PreparePlainLines() {
    // Bytes that are no plain letter stand for a letter the word lacks, in
    // the sum as in the loop, until the line is known to hold one.
    int none = -1;
    for (int l = 255; l >= 0 && none < 0; --l) {
        if (PoolBytes[l] == 0) {
            none = l;
        }
    }
    if (none < 0) {
        return;
    }
    std::string flagged;
    for (int b = 0; b < 256; ++b) {
        // Only an ASCII byte is a character by itself (0xE1 is á as a
        // code point, but never as a byte of UTF-8).
        TLetter letter = -1;
        if (b < 0x80) {
            letter = Options.Alphabet ? Options.Alphabet->DirectTileOf(b) : FoldByte[b];
        }
        PlainByte[b] = letter >= 0 && letter < 256;
        LetterOfByte[b] = static_cast<unsigned char>(PlainByte[b] ? letter : none);
        if (!PlainByte[b]) {
            flagged += static_cast<char>(b);
        }
    }
    PlainLines = true;
    PlainPacked = PlainPool.Build(PoolBytes, LetterOfByte, flagged);
    PlainFits =
        !PlainPacked && Options.Blanks == 0 && PlainFit.Build(PoolBytes, LetterOfByte, flagged);
}

int TWordQuery::MatchesPlain(std::string_view line) const {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t n = line.size();
    unsigned uncovered = 0;
    if (PlainPacked && n <= TPackedExcess::MaxLine) {
        const TPackedExcess::TSum sum = PlainPool.Sum(p, n);
        if (TPackedExcess::Flagged(sum)) {
            return -1;
        }
        uncovered = TPackedExcess::Excess(sum);
    } else if (PlainFits && n <= TPackedFit::MaxLine) {
        switch (PlainFit.Test(p, n)) {
        case TPackedFit::TResult::Flagged:
            return -1;
        case TPackedFit::TResult::Exceeds:
            return 0;
        case TPackedFit::TResult::Fits:
            break;
        }
    } else {
        bool plain = true;
        std::size_t taken = 0;
        while (taken < n) {
            const unsigned char b = p[taken];
            if (!PlainByte[b]) {
                plain = false;
                break;
            }
            ++taken;
            if (--PoolLeft[LetterOfByte[b]] < 0 && ++uncovered > Options.Blanks) {
                break;
            }
        }
        for (std::size_t k = 0; k < taken; ++k) {
            ++PoolLeft[LetterOfByte[p[k]]];
        }
        // The letters of plain bytes before the first other one are letters
        // of the line whatever follows: too many blanks for them alone is
        // no hit.
        if (uncovered > Options.Blanks) {
            return 0;
        }
        if (!plain) {
            return -1;
        }
    }
    // Each plain byte is one letter.
    if (uncovered > Options.Blanks || !LengthFits(n)) {
        return 0;
    }
    if (!Options.HasPattern) {
        return 1;
    }
    Decode(line, Scratch);
    return MatchPattern(Scratch) ? 1 : 0;
}

std::size_t TWordQuery::Letters(std::string_view text) const {
    if (Options.Alphabet) {
        Decode(text, Scratch);
        return Scratch.size();
    }
    if (!Options.Chars) {
        return text.size();
    }
    std::size_t letters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::int32_t value = 0;
        const std::size_t length = Utf8SequenceLength(text, i, value);
        i += length == 0 ? 1 : length;
        ++letters;
    }
    return letters;
}

bool TWordQuery::LengthFits(std::size_t letters) const {
    const std::size_t most = WordLetters.size() + Options.Blanks;
    return letters >= Options.MinLetters && letters <= Options.MaxLetters && letters <= most &&
           (!Options.Exact || letters == most);
}

bool TWordQuery::Matches(std::string_view line) const {
    if (line.empty()) {
        return false; // an empty line is never a hit
    }
    if (!Decoded()) {
        return MatchesBytes(line);
    }
    if (PlainLines) {
        const int plain = MatchesPlain(line);
        if (plain >= 0) {
            return plain == 1;
        }
    }
    return MatchesDecoded(line);
}

// Each byte is a letter. A letter the pool no longer holds needs a blank:
// for "listen" with one blank, "lintel" takes l, i, n, t and e from the
// pool and its second l is a blank, so it is a hit; "lilt" needs two.
bool TWordQuery::MatchesBytes(std::string_view line) const {
    const std::size_t letters = line.size();
    if (!LengthFits(letters)) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    unsigned uncovered = 0;
    if (PoolPacked && letters <= TPackedExcess::MaxLine) {
        uncovered = TPackedExcess::Excess(PackedPool.Sum(p, letters));
    } else if (PoolFits && letters <= TPackedFit::MaxLine) {
        if (FitPool.Test(p, letters) != TPackedFit::TResult::Fits) {
            return false;
        }
    } else {
        // The pool's counters are taken and given back.
        std::size_t taken = 0;
        while (taken < letters) {
            if (--PoolLeft[FoldByte[p[taken++]]] < 0 && ++uncovered > Options.Blanks) {
                break;
            }
        }
        for (std::size_t k = 0; k < taken; ++k) {
            ++PoolLeft[FoldByte[p[k]]];
        }
    }
    if (uncovered > Options.Blanks) {
        return false;
    }
    if (!Options.HasPattern) {
        return true;
    }
    Decode(line, Scratch);
    return MatchPattern(Scratch);
}

// The line's letters are decoded (characters or tiles) and folded; those
// below 256 count down in PoolLeft, the others in a copy of PoolCounts.
bool TWordQuery::MatchesDecoded(std::string_view line) const {
    if (!Decode(line, Scratch)) {
        return false;
    }
    const std::size_t letters = Scratch.size();
    if (!LengthFits(letters)) {
        return false;
    }
    FoldedScratch.resize(letters);
    for (std::size_t k = 0; k < letters; ++k) {
        FoldedScratch[k] = Fold(Scratch[k]);
    }
    if (!PoolCounts.empty()) {
        ScratchCounts = PoolCounts;
    }
    unsigned uncovered = 0;
    for (TLetter f : FoldedScratch) {
        std::int32_t* count = nullptr;
        if (f < 256) {
            count = &PoolLeft[f];
        } else {
            const auto slot = PoolSlots.find(f);
            if (slot != PoolSlots.end()) {
                count = &ScratchCounts[slot->second];
            }
        }
        if (count == nullptr || --*count < 0) {
            ++uncovered;
        }
    }
    for (TLetter f : FoldedScratch) {
        if (f < 256) {
            ++PoolLeft[f];
        }
    }
    if (uncovered > Options.Blanks) {
        return false;
    }
    return !Options.HasPattern || MatchPattern(Scratch);
}

std::size_t TWordQuery::Keep(const std::string_view* lines, std::size_t count,
                             std::string_view* kept) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (Matches(lines[i])) {
            kept[n++] = lines[i];
        }
    }
    return n;
}

THitFilter TWordQuery::Filter() const {
    return [this](const std::string_view* lines, std::size_t count, std::string_view* kept) {
        return Keep(lines, count, kept);
    };
}

std::function<THitFilter()> TWordQuery::FilterMaker() const {
    auto unused = std::make_shared<const TWordQuery>(*this);
    return [unused]() -> THitFilter {
        return [own = *unused](const std::string_view* lines, std::size_t count,
                               std::string_view* kept) { return own.Keep(lines, count, kept); };
    };
}

std::int64_t TWordQuery::Score(std::string_view hit) const {
    if (!Options.Alphabet || !Decode(hit, Scratch)) {
        return 0;
    }
    if (!PoolCounts.empty()) {
        return Options.Alphabet->Score(WordLetters, Scratch);
    }
    // Every tile of the word counts in PoolLeft (a tile past it is none of
    // the word's): take from it and give back, rather than count the rack's
    // tiles afresh for every hit.
    std::int64_t score = 0;
    for (TLetter t : Scratch) {
        if (t < 256 && PoolLeft[t]-- > 0) {
            score += Options.Alphabet->TileValue(t);
        }
    }
    for (TLetter t : Scratch) {
        if (t < 256) {
            ++PoolLeft[t];
        }
    }
    return score;
}

void TWordQuery::ByteBounds(unsigned blanks, std::size_t (&counts)[256]) const {
    // A hit holds at most this many letters, each of at most this many bytes.
    const std::size_t letters = std::min(WordLetters.size() + blanks, Options.MaxLetters);
    // A tile is written with at most its own characters' worth of
    // characters (ß -> SS makes two tiles of one), each of four bytes.
    const std::size_t letterBytes = Options.Alphabet ? 4 * Options.Alphabet->LongestTileText()
                                    : Options.Chars  ? 4
                                                     : 1;
    const std::size_t mostBytes = letters * letterBytes;
    std::fill(std::begin(counts), std::end(counts), 0);
    if (Options.Alphabet) {
        // A tile may be written in many ways (é, É, e, E): only which bytes
        // can take part is worth bounding, the count only by the length.
        bool bytes[256];
        Options.Alphabet->BytesOfTiles(blanks > 0 ? std::vector<TLetter>() : WordLetters, bytes);
        for (int c = 0; c < 256; ++c) {
            counts[c] = bytes[c] ? mostBytes : 0;
        }
        // An ASCII byte is a character of its own. Where it always makes
        // the same tile of one character, and that character is part of no
        // longer tile (Spanish H is, of CH: "ch" makes no H), each of its
        // bytes makes that tile: it occurs at most as often as the word
        // holds the tile, or a blank stands for it.
        const TAlphabet& alphabet = *Options.Alphabet;
        std::string inLonger;
        for (std::size_t t = 0; t < alphabet.TileCount(); ++t) {
            std::int32_t first = 0;
            const std::string& text = alphabet.TileText(static_cast<TTile>(t));
            if (Utf8SequenceLength(text, 0, first) != text.size()) {
                inLonger += text;
            }
        }
        for (int c = 0; c < 0x80; ++c) {
            const TTile tile = alphabet.DirectTileOf(c);
            if (counts[c] == 0 || tile < 0 || tile >= 256) {
                continue;
            }
            const std::string& text = alphabet.TileText(tile);
            std::int32_t first = 0;
            if (Utf8SequenceLength(text, 0, first) == text.size() &&
                inLonger.find(text) == std::string::npos) {
                counts[c] = std::min<std::size_t>(
                    static_cast<std::size_t>(PoolBytes[tile]) + blanks, mostBytes);
            }
        }
        return;
    }
    if (Options.Chars && Options.IgnoreCase) {
        // Folding may pair characters of different bytes: only the length
        // bounds the count of a byte above ASCII. An ASCII byte is a letter
        // of its own, which a letter of the same folding or a blank covers.
        for (int c = 0; c < 256; ++c) {
            counts[c] =
                c < 0x80 ? static_cast<std::size_t>(PoolBytes[FoldByte[c]]) + blanks : mostBytes;
        }
    } else {
        for (unsigned char c : Word) {
            ++counts[c];
        }
        if (Options.IgnoreCase) {
            for (int c = 'a'; c <= 'z'; ++c) {
                const int upper = c - ('a' - 'A');
                counts[c] = counts[upper] = counts[c] + counts[upper];
            }
        }
        // A blank stands for one letter: a byte, or under Chars a character
        // of at most four bytes.
        for (std::size_t& count : counts) {
            count += blanks * letterBytes;
        }
    }
    for (std::size_t& count : counts) {
        count = std::min(count, mostBytes);
    }
}

std::string TWordQuery::ScanSource() const {
    std::size_t counts[256];
    ByteBounds(Options.Blanks, counts);
    std::string source;
    for (int c = 0; c < 256; ++c) {
        source.append(counts[c], static_cast<char>(c));
    }
    return source;
}

std::optional<TOutsideLimit> TWordQuery::OutsideLimit() const {
    // Without blanks the scan's word holds only the letters a hit may use.
    // A tile may be written with several bytes of no fixed count: the
    // masks could not count the blanks a line needs.
    if (Options.Blanks == 0 || Options.Blanks > TOutsideLimit::MaxMost || Options.Alphabet) {
        return std::nullopt;
    }
    std::size_t counts[256];
    ByteBounds(0, counts);
    TOutsideLimit limit;
    limit.Most = Options.Blanks;
    for (int c = 0; c < 256; ++c) {
        if (counts[c] > 0) {
            limit.Letters.Add(static_cast<unsigned char>(c));
        }
    }
    // A byte outside the word's letters belongs to a letter outside the
    // pool, which takes a blank. Under Chars such a letter has one byte that
    // is no continuation byte (its first, or itself when invalid): only
    // those are counted, so a blank still stands for one counted byte.
    if (Options.Chars) {
        for (int c = 0x80; c < 0xC0; ++c) {
            limit.Letters.Add(static_cast<unsigned char>(c));
        }
    } else {
        // In byte mode each byte is a letter, so the scan can count the
        // blanks a line needs as Matches does.
        limit.Counted = true;
        std::copy(std::begin(PoolBytes), std::end(PoolBytes), limit.Counts);
        std::copy(std::begin(FoldByte), std::end(FoldByte), limit.LetterOf);
        // With blanks alone, that count is all Matches asks, and the scan
        // sums it as PackedPool does (so it can when PackedPool could).
        limit.Decides = PoolPacked && !Options.HasPattern && !Options.Exact &&
                        Options.MinLetters == 0 && Options.MaxLetters == ~std::size_t{0} &&
                        WordLetters.size() + Options.Blanks <= TPackedExcess::MaxLine;
    }
    return limit;
}

TLetter TWordQuery::TileOfCharacter(TLetter c) const {
    std::string text;
    AppendUtf8(c, text);
    std::vector<TLetter> tiles;
    if (!Options.Alphabet->Cut(text, tiles) || tiles.size() != 1) {
        throw EWordQueryError(TWordQueryErrorKind::PatternRangeNotInAlphabet,
                              "pattern letter " + text + " is no tile of " +
                                  Options.Alphabet->Name(),
                              text, Options.Alphabet->Name());
    }
    return tiles[0];
}

namespace {

// The letter at k, taken literally after a backslash; k moves past it.
TLetter TakeLiteral(const std::vector<TLetter>& letters, std::size_t& k) {
    if (letters[k] == '\\') {
        if (++k == letters.size()) {
            throw EWordQueryError(TWordQueryErrorKind::PatternBackslashAtEnd,
                                  "pattern ends in a backslash");
        }
    }
    return letters[k++];
}

} // namespace

void TWordQuery::CompilePattern(std::string_view pattern) {
    // With an alphabet the pattern is read as characters, and its letters
    // are made tiles: a run of them is cut as a word is (RR is one tile), a
    // range's ends each name one tile, and the range runs in the
    // alphabet's order ([C-D] is C, CH and D in Spanish).
    std::vector<TLetter> letters;
    DecodeLetters(pattern, Options.Chars || Options.Alphabet, letters);
    std::size_t i = 0;
    while (i < letters.size()) {
        const TLetter c = letters[i];
        TToken token;
        if (c == '?') {
            token.Kind = TTokenKind::AnyOne;
            ++i;
        } else if (c == '*') {
            token.Kind = TTokenKind::AnyRun;
            ++i;
            if (!Tokens.empty() && Tokens.back().Kind == TTokenKind::AnyRun) {
                continue; // ** is *
            }
        } else if (c == '[') {
            token = CompileSet(letters, ++i);
        } else if (Options.Alphabet) {
            CompileTileRun(letters, i);
            continue;
        } else {
            token.Value = Fold(TakeLiteral(letters, i));
        }
        Tokens.push_back(std::move(token));
    }
}

// From just after the [ to just after the ]: "[!a-c\]]" is a negated set
// of a to c and ], and "[]a]" one of ] and a (a ] right after the [ or [!
// is a member).
TWordQuery::TToken TWordQuery::CompileSet(const std::vector<TLetter>& letters,
                                          std::size_t& i) const {
    TToken token;
    token.Kind = TTokenKind::Set;
    if (i < letters.size() && letters[i] == '!') {
        token.Negated = true;
        ++i;
    }
    for (bool first = true;; first = false) {
        if (i == letters.size()) {
            throw EWordQueryError(TWordQueryErrorKind::PatternUnclosedSet,
                                  "pattern has a [ without its ]");
        }
        if (letters[i] == ']' && !first) {
            ++i;
            return token;
        }
        const TLetter low = TakeLiteral(letters, i);
        TLetter high = low;
        if (i + 1 < letters.size() && letters[i] == '-' && letters[i + 1] != ']') {
            ++i;
            high = TakeLiteral(letters, i);
        }
        if (Options.Alphabet) {
            token.Ranges.push_back({TileOfCharacter(low), TileOfCharacter(high), {}});
        } else {
            token.Ranges.push_back(
                {low, high, FoldsOfRange(low, high, Options.Chars, Options.IgnoreCase)});
        }
    }
}

// A run of literal letters up to the next ?, * or [, cut into tiles as a
// word is: one token a tile.
void TWordQuery::CompileTileRun(const std::vector<TLetter>& letters, std::size_t& i) {
    std::string run;
    while (i < letters.size() && letters[i] != '?' && letters[i] != '*' && letters[i] != '[') {
        AppendUtf8(TakeLiteral(letters, i), run);
    }
    std::vector<TLetter> tiles;
    if (!Options.Alphabet->Cut(run, tiles)) {
        throw EWordQueryError(TWordQueryErrorKind::PatternNotInAlphabet,
                              "pattern letters " + run + " are no tiles of " +
                                  Options.Alphabet->Name(),
                              run, Options.Alphabet->Name());
    }
    for (TLetter tile : tiles) {
        TToken token;
        token.Value = tile;
        Tokens.push_back(token);
    }
}

bool TWordQuery::InSet(const TToken& token, TLetter c) const {
    // Under the folding a letter is in the range when it or a letter of the
    // same folded case is: [W-e] takes w (W is in it) and _ only as itself,
    // [5-Z] takes no _ (it has no case). Folded letters fold to themselves,
    // so the letter's fold is in the range, or is the fold of a member.
    const TLetter f = Fold(c);
    bool in = false;
    for (const TRange& r : token.Ranges) {
        if ((c >= r.Low && c <= r.High) ||
            (Options.IgnoreCase && ((f >= r.Low && f <= r.High) ||
                                    std::binary_search(r.Folds.begin(), r.Folds.end(), f)))) {
            in = true;
            break;
        }
    }
    return in != token.Negated;
}

bool TWordQuery::MatchPattern(const std::vector<TLetter>& letters) const {
    std::size_t t = 0;
    std::size_t l = 0;
    // The last * seen and the letter it was last tried to end before.
    std::size_t starToken = ~std::size_t{0};
    std::size_t starLetter = 0;
    while (l < letters.size()) {
        if (t < Tokens.size()) {
            const TToken& token = Tokens[t];
            if (token.Kind == TTokenKind::AnyRun) {
                starToken = t++;
                starLetter = l;
                continue;
            }
            const bool one =
                token.Kind == TTokenKind::AnyOne ||
                (token.Kind == TTokenKind::Letter && Fold(letters[l]) == token.Value) ||
                (token.Kind == TTokenKind::Set && InSet(token, letters[l]));
            if (one) {
                ++t;
                ++l;
                continue;
            }
        }
        if (starToken == ~std::size_t{0}) {
            return false;
        }
        // Let the last * take one more letter and try again after it.
        t = starToken + 1;
        l = ++starLetter;
    }
    while (t < Tokens.size() && Tokens[t].Kind == TTokenKind::AnyRun) {
        ++t;
    }
    return t == Tokens.size();
}
