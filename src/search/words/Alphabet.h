#pragma once
// A game alphabet: how one language's word game counts letters. Its tiles
// (some of several characters, as Spanish CH), how the characters of a word
// fold onto tiles, and what each tile is worth.
//
// A word is folded character by character, then cut into tiles, longest
// tile first: Spanish "perro" is P E RR O, German "Straße" is S T R A S S E.
// A character folds to
//   1. its upper case, when that is a tile of one character (ä is Ä in
//      German, where Ä is a tile);
//   2. else the text the alphabet's own folds give it (ß -> SS, œ -> OE);
//   3. else, where the alphabet folds accents, its letters without their
//      marks (é -> E, ç -> C), each folded again by 1 and 2;
//   4. else nothing: the word cannot be played (an apostrophe, a digit, a
//      letter of another script, K in Spanish).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Where in a definition an alphabet's fault lies.
enum class TAlphabetPart {
    Whole, // the alphabet as a whole
    Tiles, // a tile, at Entry in Tiles
    Folds, // a fold, at Entry in Folds
};

// An alphabet that cannot be built; the text says why, Part and Entry where.
class EAlphabetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    EAlphabetError(const std::string& what, TAlphabetPart part, std::size_t entry)
        : std::runtime_error(what), Part(part), Entry(entry) {}

    TAlphabetPart Part = TAlphabetPart::Whole;
    std::size_t Entry = 0;
};

// An alphabet as its file gives it: the tiles in order, with their values
// and texts in UTF-8 (any case), and the folds of single characters.
struct TAlphabetDefinition {
    std::string Name;
    std::vector<std::pair<std::string, int>> Tiles;
    std::vector<std::pair<std::string, std::string>> Folds;
    bool FoldAccents = false;
};

// A text of a definition as a message shows it: a long one is cut after a
// tile's worth of bytes, "..." marking the cut.
std::string AlphabetText(std::string_view text);

// A tile's number: its place in the alphabet, from 0.
using TTile = std::int32_t;

class TAlphabet {
  public:
    // What an alphabet may hold: far more than any word game has (33 tiles,
    // tiles of two letters, folds onto two tiles, a few folds besides the
    // accents'), and little enough that building one and cutting words
    // stay cheap whatever a file asks for.
    static constexpr std::size_t MaxTiles = 256;
    static constexpr std::size_t MaxTileLetters = 8; // characters of one tile
    static constexpr std::size_t MaxFolds = 4096;
    static constexpr std::size_t MaxFoldTiles = 4; // tiles one character folds onto

    // Raises EAlphabetError when the definition has no tiles or more than
    // MaxTiles, a tile twice or of more than MaxTileLetters characters, a
    // value below 0, text that is not UTF-8, more than MaxFolds folds, or a
    // fold whose text is no tiles or more than MaxFoldTiles.
    explicit TAlphabet(const TAlphabetDefinition& definition);

    const std::string& Name() const { return AlphabetName; }
    std::size_t TileCount() const { return TileTexts.size(); }
    // In upper case, as a player reads it.
    const std::string& TileText(TTile tile) const { return TileTexts[tile]; }
    int TileValue(TTile tile) const { return TileValues[tile]; }
    // The bytes of the longest tile's text.
    std::size_t LongestTileText() const { return LongestTile; }

    // The one tile character c always makes, whatever stands around it (it
    // folds to one tile that begins no longer tile); -1 for any other
    // character, and for every character past the fold table.
    TTile DirectTileOf(std::int32_t c) const {
        return c >= 0 && c < TableSize ? DirectTile[c] : -1;
    }

    // The tiles of a word, in order, into tiles (cleared first); false when
    // the word cannot be played. Invalid UTF-8 cannot be played either.
    bool Cut(std::string_view word, std::vector<TTile>& tiles) const;

    // Whether byte b may be part of a character that folds into text made
    // only of the characters of these tiles (any tile when empty): a bound
    // for a scan that rejects lines by their bytes.
    void BytesOfTiles(const std::vector<TTile>& tiles, bool (&bytes)[256]) const;

    // What the rack's tiles score of a word's tiles: each tile the rack
    // holds counts its value, as often as the rack holds it; the tiles left
    // over come from blanks and score nothing. The sum is 64 bits wide: a
    // few tiles of the largest values already pass an int.
    std::int64_t Score(const std::vector<TTile>& rack, const std::vector<TTile>& word) const;

  private:
    // The upper-case text a character folds to, empty when none.
    const std::string& FoldCharacter(std::int32_t c, std::string& uncached) const;
    std::string FoldUncached(std::int32_t c) const;
    std::string FoldWithoutAccents(std::int32_t c) const;
    std::string FoldDirect(std::int32_t c) const;

    std::string AlphabetName;
    std::vector<std::string> TileTexts;
    std::vector<int> TileValues;
    std::unordered_map<std::string, TTile> TileOf;
    // The tiles of one character, by that character.
    std::unordered_map<std::int32_t, TTile> TileOfCharacter;
    std::size_t LongestTile = 0;
    // By the upper case of the character folded.
    std::unordered_map<std::int32_t, std::string> Folds;
    bool FoldAccents = false;
    // Every character below this folds through a table made once.
    static constexpr std::int32_t TableSize = 0x2000;
    std::vector<std::string> FoldTable;
    // For a character below TableSize that always makes one and the same
    // tile (it folds to one tile that begins no longer tile), that tile;
    // else -1.
    std::vector<TTile> DirectTile;
};
