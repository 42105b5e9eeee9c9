#pragma once
// The single-word modes of vortello-find: blank tiles, length bounds, a full
// anagram, a pattern, letters as UTF-8 characters and case folding, compiled
// once into a test of one dictionary line.
//
// Letters and their folding are those of search/Letters.h: a byte, or with
// Chars a character of UTF-8 text; with IgnoreCase, ASCII letters fold in
// byte mode, and with Chars every character takes Unicode simple case folding.
// With an alphabet, letters are the alphabet's tiles (search/Alphabet.h):
// the word, the lines, blanks, lengths and the pattern all count tiles, and
// a line with a character that folds onto no tile is never a hit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search/scan/BlockClassify.h"
#include "search/scan/DictScan.h"
#include "search/scan/PackedExcess.h"
#include "search/words/Alphabet.h"
#include "search/words/Letters.h"

// What a query cannot take.
enum class TWordQueryErrorKind {
    BlanksRange,               // more blanks than MaxBlanks
    WordNotInAlphabet,         // the word has letters that are no tiles
    PatternNotInAlphabet,      // Letters: a run of the pattern's letters that are no tiles
    PatternRangeNotInAlphabet, // Letters: a range's end that is no one tile
    PatternBackslashAtEnd,     // the pattern ends in a backslash
    PatternUnclosedSet,        // a [ without its ]
};

// A pattern or option the query cannot take: what() says why in English,
// Kind and the letters and alphabet it concerns let a front end word it.
class EWordQueryError : public std::runtime_error {
  public:
    EWordQueryError(TWordQueryErrorKind kind, const std::string& text, std::string letters = {},
                    std::string alphabet = {})
        : std::runtime_error(text), Kind(kind), Letters(std::move(letters)),
          Alphabet(std::move(alphabet)) {}

    TWordQueryErrorKind Kind;
    std::string Letters;
    // The alphabet's name, with an alphabet's error.
    std::string Alphabet;
};

// What the user asked for.
struct TWordModes {
    unsigned Blanks = 0; // 0 to MaxBlanks
    std::size_t MinLetters = 0;
    std::size_t MaxLetters = ~std::size_t{0};
    bool Exact = false;
    bool HasPattern = false;
    std::string Pattern;
    bool Chars = false;
    bool IgnoreCase = false;
    // Letters are this alphabet's tiles; Chars and IgnoreCase do not apply.
    std::shared_ptr<const TAlphabet> Alphabet;

    // The most blanks a query takes; every front end's limit.
    static constexpr unsigned MaxBlanks = 255;
};

class TWordQuery {
  public:
    // Raises EWordQueryError for a malformed pattern or blanks past MaxBlanks.
    TWordQuery(std::string_view word, const TWordModes& modes);

    // Whether the line (its text as the scanner delivers it) is a hit. Uses
    // scratch space of the query: one thread at a time.
    bool Matches(std::string_view line) const;
    // The hits among lines[0 .. count), in order, copied to kept[0 ..)
    // (which may be lines); returns how many. As a filter of a scan's hits
    // (THitFilter), without a call through a function object per line.
    std::size_t Keep(const std::string_view* lines, std::size_t count,
                     std::string_view* kept) const;
    // Keep as the filter of a scan's hits, on this query, which must outlive
    // it.
    THitFilter Filter() const;
    // For a scan whose parts test their hits on threads of their own: each
    // call (on any thread) makes a filter on a copy of the query of its
    // own. The copies are made from one taken now and never used, so this
    // query may go on testing and scoring lines meanwhile: a copy of a
    // query in use would hold its scratch space half written.
    std::function<THitFilter()> FilterMaker() const;

    // The number of letters of text.
    std::size_t Letters(std::string_view text) const;

    // With an alphabet, what the word's tiles score of a hit (blanks score
    // nothing); 0 without one.
    std::int64_t Score(std::string_view hit) const;

    // A source word for the plain letter pool test that every hit passes:
    // each byte at most as often as any hit can hold it. A scan with it as
    // its word, followed by Matches, finds exactly the hits.
    std::string ScanSource() const;

    // With blanks, a bound for the scan's block masks that every hit keeps:
    // a blank covers one letter, so a hit holds at most that many bytes
    // outside the word's own letters. None without blanks, or when the bound
    // is too loose for the masks.
    std::optional<TOutsideLimit> OutsideLimit() const;

    // Whether OutsideLimit() is the whole test: then the scan with it finds
    // exactly the hits, and Matches need not see them.
    bool ScanDecides() const {
        const std::optional<TOutsideLimit> limit = OutsideLimit();
        return limit && limit->Decides;
    }

    const TWordModes& Modes() const { return Options; }

  private:
    enum class TTokenKind { Letter, AnyOne, AnyRun, Set };
    struct TRange {
        TLetter Low;
        TLetter High;
        // Under the folding: what the range's members fold to besides
        // themselves (FoldsOfRange).
        std::vector<TLetter> Folds;
    };
    struct TToken {
        TTokenKind Kind = TTokenKind::Letter;
        TLetter Value = 0; // folded, for Letter
        bool Negated = false;
        std::vector<TRange> Ranges; // for Set, as written
    };

    // How often each byte value may occur in a hit with that many blanks.
    void ByteBounds(unsigned blanks, std::size_t (&counts)[256]) const;
    // The letters of text; false when it cannot be played in the alphabet.
    bool Decode(std::string_view text, std::vector<TLetter>& out) const {
        if (Options.Alphabet) {
            return Options.Alphabet->Cut(text, out);
        }
        DecodeLetters(text, Options.Chars, out);
        return true;
    }
    // Tiles are folded already.
    TLetter Fold(TLetter c) const {
        return Options.Alphabet ? c : FoldLetter(c, Options.Chars, Options.IgnoreCase);
    }
    // Letters are more than bytes: each line is decoded.
    bool Decoded() const { return Options.Chars || Options.Alphabet; }
    // Sets up PlainByte, LetterOfByte and PlainPool for a decoded query.
    void PreparePlainLines();
    // Whether a decoded query's line of plain bytes only is a hit: 1 or 0,
    // or -1 when the line holds another byte and must be decoded.
    int MatchesPlain(std::string_view line) const;
    // Matches on letters as bytes, and on decoded letters.
    bool MatchesBytes(std::string_view line) const;
    bool MatchesDecoded(std::string_view line) const;
    // Whether a hit of that many letters may be one: MinLetters, MaxLetters,
    // at most the word's letters and blanks, and all of them with Exact.
    bool LengthFits(std::size_t letters) const;
    bool InSet(const TToken& token, TLetter c) const;
    bool MatchPattern(const std::vector<TLetter>& letters) const;
    void CompilePattern(std::string_view pattern);
    TToken CompileSet(const std::vector<TLetter>& letters, std::size_t& i) const;
    void CompileTileRun(const std::vector<TLetter>& letters, std::size_t& i);
    // The one tile a character of the pattern names; raises EWordQueryError
    // when it names none or more.
    TLetter TileOfCharacter(TLetter c) const;

    std::string Word;
    TWordModes Options;
    std::vector<TLetter> WordLetters;
    // The pool: how often each (folded) letter of the word occurs. Letters
    // below 256 count in PoolBytes; the others own a slot of PoolCounts.
    std::int32_t PoolBytes[256] = {};
    std::unordered_map<TLetter, std::size_t> PoolSlots;
    std::vector<std::int32_t> PoolCounts;
    std::vector<TToken> Tokens;
    // Each byte's letter under the folding (ASCII letters, or none).
    unsigned char FoldByte[256];
    // In byte mode, when the pool fits: the letters a line takes blanks
    // for, in one sum.
    bool PoolPacked = false;
    TPackedExcess PackedPool;
    // Without blanks, when the pool is too big for PackedPool: whether a
    // line fits in it, in one sum all the same.
    bool PoolFits = false;
    TPackedFit FitPool;
    // With characters or an alphabet: the bytes that are a letter of
    // their own wherever they stand (ASCII; with an alphabet, a character
    // that always makes the same tile), and the letter each stands for.
    // Most lines of a word list hold nothing else, and are tested as in
    // byte mode, without decoding them.
    bool PlainLines = false;
    bool PlainByte[256] = {};
    unsigned char LetterOfByte[256] = {};
    bool PlainPacked = false;
    TPackedExcess PlainPool;
    bool PlainFits = false;
    TPackedFit PlainFit;
    // The pool while a line is tested, given back after each line.
    mutable std::int32_t PoolLeft[256];
    mutable std::vector<TLetter> Scratch;
    mutable std::vector<TLetter> FoldedScratch;
    mutable std::vector<std::int32_t> ScratchCounts;
};
