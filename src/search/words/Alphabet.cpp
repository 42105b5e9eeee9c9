/*
 * Checks an alphabet's definition and cuts words into its tiles. The constructor numbers the tiles
 * in the order given, then works out the folded text of each character below TableSize, and at
 * last tries every fold. Cut maps a word's characters through that table to upper-case text and
 * matches tiles against it. Characters past the table are folded on the spot, by the same steps.
 * BytesOfTiles reads the table the other way, from tiles to the bytes that may spell them, and
 * Score needs only the tile numbers and values.
 */
#include "search/words/Alphabet.h"

#include "search/words/Utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

std::string ToUtf8(std::int32_t c) {
    std::string text;
    AppendUtf8(c, text);
    return text;
}

// The text in upper case, character by character (simple mappings, so that
// ß stays one character and is left to the alphabet's folds); false when
// the text is not UTF-8.
bool Upper(std::string_view text, std::string& upper) {
    // The constructor passes the same string for tile after tile, so it must start empty. Empty
    // text gives true and an empty result, which the caller has to refuse itself; on false the
    // part before the bad sequence stays in it.
    upper.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::int32_t c = 0;
        const std::size_t length = Utf8SequenceLength(text, i, c);
        if (length == 0) {
            return false;
        }
        upper += ToUtf8(u_toupper(c));
        i += length;
    }
    return true;
}

// The characters of UTF-8 text.
std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    std::int32_t c = 0;
    // A bad sequence has length 0; stepping at least one byte counts it as a character and keeps
    // the loop moving.
    for (std::size_t i = 0; i < text.size();
         i += std::max<std::size_t>(1, Utf8SequenceLength(text, i, c))) {
        ++count;
    }
    return count;
}

// Goes through AlphabetText, so that a message stays short however long the text in the definition
// is.
std::string Quoted(std::string_view text) {
    return "\"" + AlphabetText(text) + "\"";
}

std::string FoldsOntoTooMany(std::string_view from) {
    return Quoted(from) + " folds onto more than " + std::to_string(TAlphabet::MaxFoldTiles) +
           " tiles";
}

} // namespace

TAlphabet::TAlphabet(const TAlphabetDefinition& definition)
    : AlphabetName(definition.Name), FoldAccents(definition.FoldAccents) {
    if (definition.Tiles.empty()) {
        throw EAlphabetError("the alphabet has no tiles");
    }
    if (definition.Tiles.size() > MaxTiles) {
        // Counted from 0, index MaxTiles is the first tile too many.
        throw EAlphabetError("more than " + std::to_string(MaxTiles) + " tiles",
                             TAlphabetPart::Tiles, MaxTiles);
    }
    std::string tile;
    for (std::size_t i = 0; i < definition.Tiles.size(); ++i) {
        const auto& [text, value] = definition.Tiles[i];
        const auto fail = [i](const std::string& why) {
            return EAlphabetError(why, TAlphabetPart::Tiles, i);
        };
        if (!Upper(text, tile)) {
            throw fail(Quoted(text) + " is not UTF-8 text");
        }
        if (tile.empty()) {
            throw fail("a tile has no letters");
        }
        // Only this message needs AlphabetText: the ones below are reached by tiles of at most
        // MaxTileLetters characters and show them whole.
        if (Characters(tile) > MaxTileLetters) {
            throw fail("tile " + AlphabetText(tile) + " has more than " +
                       std::to_string(MaxTileLetters) + " letters");
        }
        if (value < 0) {
            throw fail("tile " + tile + " has a value below 0");
        }
        // The number is the count of tiles before this one, so it indexes TileTexts and TileValues
        // too; the three must grow together. Tiles are compared in upper case: "a" after "A" is
        // given twice.
        if (!TileOf.emplace(tile, static_cast<TTile>(TileTexts.size())).second) {
            throw fail("tile " + tile + " is given twice");
        }
        TileTexts.push_back(tile);
        TileValues.push_back(value);
        std::int32_t c = 0;
        // Only a tile of a single character is entered here, so FoldDirect can find it by code
        // point. Tiles of several letters are found by their text alone.
        if (Utf8SequenceLength(tile, 0, c) == tile.size()) {
            TileOfCharacter.emplace(c, TileOf.at(tile));
        }
        LongestTile = std::max(LongestTile, tile.size());
    }
    if (definition.Folds.size() > MaxFolds) {
        throw EAlphabetError("more than " + std::to_string(MaxFolds) + " folds",
                             TAlphabetPart::Folds, MaxFolds);
    }
    std::vector<TTile> scratch;
    std::string text;
    for (std::size_t i = 0; i < definition.Folds.size(); ++i) {
        const auto& [from, to] = definition.Folds[i];
        const auto fail = [i](const std::string& why) {
            return EAlphabetError(why, TAlphabetPart::Folds, i);
        };
        std::int32_t c = 0;
        // A bad sequence is refused here too, as its length 0 differs from the size of a text that
        // is not empty.
        if (from.empty() || Utf8SequenceLength(from, 0, c) != from.size()) {
            throw fail("the fold of " + Quoted(from) + " is not of one character");
        }
        if (!Upper(to, text)) {
            throw fail(Quoted(to) + " is not UTF-8 text");
        }
        // A longer text cannot be so few tiles; it is refused before it
        // is copied into the table below, once for each of its accents.
        if (Characters(text) > MaxFoldTiles * MaxTileLetters) {
            throw fail(FoldsOntoTooMany(from));
        }
        // Keyed by the upper-case character, as FoldDirect looks it up, so one fold serves both
        // cases. A second fold of the same character replaces the first.
        Folds[u_toupper(c)] = text;
    }
    // FoldUncached reads TileOfCharacter and Folds, so both must be complete before the table is
    // filled.
    FoldTable.resize(TableSize);
    DirectTile.assign(TableSize, -1);
    for (std::int32_t c = 0; c < TableSize; ++c) {
        FoldTable[c] = FoldUncached(c);
        if (FoldTable[c].empty()) {
            continue;
        }
        const auto tile = TileOf.find(FoldTable[c]);
        if (tile == TileOf.end()) {
            continue;
        }
        // A tile that begins a longer one cannot be settled from one character. With tiles R and
        // RR, R stays at -1, and Cut matches it against the folded text instead.
        const bool beginsLonger =
            std::any_of(TileTexts.begin(), TileTexts.end(), [&](const std::string& t) {
                return t.size() > tile->first.size() &&
                       t.compare(0, tile->first.size(), tile->first) == 0;
            });
        if (!beginsLonger) {
            DirectTile[c] = tile->second;
        }
    }
    // Only now can the folds be tried: each must end in tiles.
    for (std::size_t i = 0; i < definition.Folds.size(); ++i) {
        const auto& [from, to] = definition.Folds[i];
        // Cut reads FoldTable, DirectTile and LongestTile, which are all in place by now.
        if (!Cut(from, scratch)) {
            throw EAlphabetError(Quoted(from) + " folds to " + Quoted(to) + ", which is no tiles",
                                 TAlphabetPart::Folds, i);
        }
        if (scratch.size() > MaxFoldTiles) {
            throw EAlphabetError(FoldsOntoTooMany(from), TAlphabetPart::Folds, i);
        }
    }
}

std::string AlphabetText(std::string_view text) {
    // A tile's worth of bytes, at most, cut on a character's first byte.
    constexpr std::size_t Shown = TAlphabet::MaxTileLetters * 4;
    if (text.size() <= Shown) {
        return std::string(text);
    }
    std::size_t cut = Shown;
    // text[cut] is the first byte left out. While it is a continuation byte (10xxxxxx), the cut
    // would split a character: one of two bytes lying across the limit moves the cut back by 1 and
    // is left out whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "...";
}

// The character's own tile comes before a fold given for it. Empty when it has neither.
std::string TAlphabet::FoldDirect(std::int32_t c) const {
    const UChar32 upperCase = u_toupper(c);
    if (const auto it = TileOfCharacter.find(upperCase); it != TileOfCharacter.end()) {
        return TileTexts[it->second];
    }
    if (const auto it = Folds.find(upperCase); it != Folds.end()) {
        return it->second;
    }
    return {};
}

// Folds a character by its canonical decomposition with the non-spacing marks dropped: É becomes E
// and an acute accent, and gives what E folds to. Each remaining part goes through FoldDirect, and
// one that gives nothing fails the whole character, so no letter is lost silently. Empty on
// failure.
std::string TAlphabet::FoldWithoutAccents(std::int32_t c) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) {
        return {};
    }
    // Most characters have no decomposition: asking for the mapping alone
    // spares them the normalisation, which building the fold table would
    // otherwise pay for thousands of times.
    icu::UnicodeString mapping;
    if (!decompose->getDecomposition(c, mapping)) {
        return {};
    }
    const icu::UnicodeString parts = decompose->normalize(icu::UnicodeString(c), status);
    if (U_FAILURE(status) || parts == icu::UnicodeString(c)) {
        return {};
    }
    std::string folded;
    bool letters = false;
    // Steps by code point, as a part may take two UTF-16 units.
    for (std::int32_t i = 0; i < parts.length(); i = parts.moveIndex32(i, 1)) {
        const UChar32 part = parts.char32At(i);
        if (u_charType(part) == U_NON_SPACING_MARK) {
            continue;
        }
        const std::string text = FoldDirect(part);
        if (text.empty()) {
            return {};
        }
        folded += text;
        letters = true;
    }
    return letters ? folded : std::string();
}

// The result refers either to the table or to uncached, so it holds only until the caller's next
// use of uncached.
const std::string& TAlphabet::FoldCharacter(std::int32_t c, std::string& uncached) const {
    if (c < TableSize) {
        return FoldTable[c];
    }
    uncached = FoldUncached(c);
    return uncached;
}

// Accents are dropped only when the character has no tile or fold of its own: with a tile Ñ, ñ
// stays Ñ and does not become N.
std::string TAlphabet::FoldUncached(std::int32_t c) const {
    std::string folded = FoldDirect(c);
    if (folded.empty() && FoldAccents) {
        folded = FoldWithoutAccents(c);
    }
    return folded;
}

// False when a character folds to nothing or no tile fits; tiles may then hold a part of the word.
// An empty word gives true and no tiles.
bool TAlphabet::Cut(std::string_view word, std::vector<TTile>& tiles) const {
    tiles.clear();
    // Most words of a word list are made of characters that each make one
    // tile by themselves: those need no folded text.
    std::size_t i = 0;
    while (i < word.size()) {
        const auto b = static_cast<unsigned char>(word[i]);
        if (b >= 0x80 || DirectTile[b] < 0) {
            break;
        }
        tiles.push_back(DirectTile[b]);
        ++i;
    }
    if (i == word.size()) {
        return true;
    }
    // The direct tiles are dropped and the whole word is cut again from its folded text, where a
    // tile may span several characters.
    tiles.clear();
    std::string folded, uncached;
    i = 0;
    while (i < word.size()) {
        std::int32_t c = 0;
        const std::size_t length = Utf8SequenceLength(word, i, c);
        if (length == 0) {
            return false;
        }
        const std::string& part = FoldCharacter(c, uncached);
        if (part.empty()) {
            return false;
        }
        folded += part;
        i += length;
    }
    // Longest tile first: RR before R.
    std::size_t at = 0;
    while (at < folded.size()) {
        // Lengths are in bytes. With tiles A, R and RR, "ARR" tries "AR", takes "A", then takes
        // "RR". A tile once taken is not reconsidered.
        std::size_t length = std::min(LongestTile, folded.size() - at);
        for (; length > 0; --length) {
            if (const auto it = TileOf.find(folded.substr(at, length)); it != TileOf.end()) {
                tiles.push_back(it->second);
                break;
            }
        }
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

// Marks every byte that may occur in a word made of these tiles; it may mark more than needed,
// since tile CH lets in C and H each alone. With no tiles given, every character that folds at all
// counts.
void TAlphabet::BytesOfTiles(const std::vector<TTile>& tiles, bool (&bytes)[256]) const {
    std::fill(std::begin(bytes), std::end(bytes), false);
    // The characters the tiles are written with.
    std::string allowed;
    for (TTile t : tiles) {
        allowed += TileTexts[t];
    }
    const auto within = [&](const std::string& folded) {
        if (folded.empty()) {
            return false;
        }
        if (tiles.empty()) {
            return true;
        }
        std::size_t i = 0;
        while (i < folded.size()) {
            std::int32_t c = 0;
            // Folded text is put together from text that Upper accepted, so the length is never 0
            // and the loop ends.
            const std::size_t length = Utf8SequenceLength(folded, i, c);
            if (allowed.find(folded.substr(i, length)) == std::string::npos) {
                return false;
            }
            i += length;
        }
        return true;
    };
    for (std::int32_t c = 0; c < TableSize; ++c) {
        if (within(FoldTable[c])) {
            const std::string text = ToUtf8(c);
            for (unsigned char b : text) {
                bytes[b] = true;
            }
        }
    }
    // Characters past the table are rare in word lists and not worth a walk
    // over every code point: all their bytes may take part.
    for (int b = 0x80; b < 0xC0; ++b) {
        bytes[b] = true;
    }
    // 0xE2 is the first byte of U+2000, so this start relies on the table reaching that far; lead
    // bytes below it are marked by the loop over the table.
    for (int b = 0xE2; b < 0xF5; ++b) {
        bytes[b] = true;
    }
}

// Each tile of the rack pays for one use; a tile of the word beyond those scores nothing. With A
// worth 1 and B worth 3, rack A B and word A A B score 1 + 0 + 3 = 4.
std::int64_t TAlphabet::Score(const std::vector<TTile>& rack,
                              const std::vector<TTile>& word) const {
    std::vector<int> left(TileCount(), 0);
    for (TTile t : rack) {
        ++left[t];
    }
    std::int64_t score = 0;
    for (TTile t : word) {
        if (left[t] > 0) {
            --left[t];
            score += TileValues[t];
        }
    }
    return score;
}
