#pragma once
// How common a word is: the smallest level of a graded word list that holds
// it (for English, the sizes of Debian's scowl lists: 10 for the most common
// words up to 95 for the rarest), read from a dictionary's commonness file
// of "word<TAB>N" lines. Words are compared as the search compares them: as
// written, or folded by the same rules under ignore case and alphabets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/words/WordModes.h"

// A commonness file that cannot be read as one; the text names the file,
// the line and the fault.
class ECommonnessError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The entries of a commonness file, in its order (a word listed twice is
// there twice: TCommonness gives it the smallest of its levels).
struct TCommonnessList {
    std::vector<std::pair<std::string, std::uint32_t>> Entries;

    // The largest level a file may give, and the largest file read (a word
    // list of millions of words is far smaller).
    static constexpr std::uint32_t MaxLevel = 1000000000;
    static constexpr std::uint64_t MaxFileBytes = std::uint64_t{256} << 20;
};

// Reads "word<TAB>N" lines: a line ends at LF (a CR before it is dropped),
// empty lines are skipped, N is a whole decimal number from 0 to MaxLevel.
// Raises ECommonnessError, naming the text by name, for a line without a
// tab, an empty word or a bad number.
TCommonnessList ParseCommonness(std::string_view text, std::string_view name);

// The commonness file at path; none when it does not exist. Raises
// ECommonnessError when it cannot be read or is malformed.
std::optional<TCommonnessList> ReadCommonnessFile(const std::string& path);

// English commonness straight from Debian's scowl lists (see
// packaging/make_commonness.sh) in folder: each word of the English,
// American and British lists of words, upper-case words, proper names,
// contractions and abbreviations, at the size of the smallest list that
// holds it. None when the folder holds no such list; raises
// ECommonnessError when one cannot be read.
std::optional<TCommonnessList> ReadScowlCommonness(const std::string& folder);
constexpr const char* ScowlFolder = "/usr/share/dict/scowl";

// Where the commonness of a dictionary is looked for: beside it, with the
// extension ".common" instead of its own ("Dict_eng.txt" gives
// "Dict_eng.common", "words" gives "words.common").
std::string CommonnessFileOf(const std::string& dictionary);

// The commonness of words under one search's folding. Asked from any
// thread.
class TCommonness {
  public:
    // What a word without an entry has: rarer than every level.
    static constexpr std::uint32_t Rarest = UINT32_MAX;

    // Words compare as a search with these modes compares letters: as
    // written, case folded (ignore case, as bytes or characters), or as
    // the tiles of the alphabet (an entry that cannot be played is left
    // out). Entries that fold alike have the smallest of their levels.
    TCommonness(const TCommonnessList& list, const TWordModes& folding);

    // The word's level, Rarest without an entry.
    std::uint32_t Of(std::string_view word) const;
    // The levels of words[0 .. count) into levels: the same as Of for each,
    // with the table's memory asked for ahead, which a long run of hits
    // of a large list spends most of its time waiting for.
    void Of(const std::string_view* words, std::size_t count, std::uint32_t* levels) const;
    // The distinct words (keys) it knows.
    std::size_t Size() const { return Count; }
    // The bytes its table and keys take.
    std::size_t MemoryBytes() const {
        return Hashes.size() * sizeof(std::uint32_t) + Slots.size() * sizeof(TSlot) +
               Keys.capacity();
    }

  private:
    // One key of an open-addressing table: its level, and its bytes, in
    // the slot when they fit (most words), else in Keys. Each slot's hash
    // lies in Hashes (0: empty), a small array probed first, so that a
    // lookup mostly touches one line of it and one slot.
    struct TSlot {
        std::uint32_t Level = 0;
        std::uint32_t Length = 0;
        std::uint32_t Offset = 0;
        char Inline[20] = {};
    };
    static constexpr std::size_t InlineBytes = sizeof(TSlot::Inline);

    std::string_view KeyAt(const TSlot& slot) const {
        return slot.Length <= InlineBytes
                   ? std::string_view(slot.Inline, slot.Length)
                   : std::string_view(Keys.data() + slot.Offset, slot.Length);
    }
    // The key the word is compared by; false when it has none (it cannot
    // be played in the alphabet).
    bool KeyOf(std::string_view word, std::string& key) const;
    // Adds the key, or lowers its level.
    void Add(std::string_view key, std::uint32_t level);
    std::uint32_t Find(std::string_view key) const { return Find(key, HashOf(key)); }
    std::uint32_t Find(std::string_view key, std::uint32_t hash) const;
    static std::uint32_t HashOf(std::string_view key);
    // What Hashes holds of a key's hash: never 0, which marks an empty
    // slot. The slot a key starts at is taken from the whole hash.
    static std::uint32_t Tag(std::uint32_t hash) { return hash | 1u; }

    TWordModes Folding;
    bool Folds = false;
    std::vector<std::uint32_t> Hashes; // a power of two, at most 70% full
    std::vector<TSlot> Slots;
    std::string Keys;
    std::size_t Count = 0;
};
