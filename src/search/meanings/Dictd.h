#pragma once
// Meanings from a dictd database as Debian's dict-* packages install them
// in /usr/share/dictd: NAME.index, whose lines are
// "headword<TAB>offset<TAB>length" with the numbers in dictd's base 64, and
// NAME.dict.dz (or an uncompressed NAME.dict) holding the entries. A
// .dict.dz is a dictzip file: one gzip member compressed in chunks, each
// flushed so that it inflates alone, with a table of their sizes in the
// header; only the chunks that hold an entry are read.

#include "search/meanings/Meaning.h"
#include "search/meanings/MeaningFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A number in dictd's base 64 (A-Z a-z 0-9 + /, most significant digit
// first); false when text is empty, too long or has another character.
bool DecodeDictdNumber(std::string_view text, std::uint64_t& value);

// The entries of a dictzip file, read by their offset in the uncompressed
// text.
class TDictzipFile {
  public:
    // Reads the header and its chunk table; throws EMeaningDataError when
    // the file is no dictzip file or its table does not fit the file.
    explicit TDictzipFile(const std::string& path);
    ~TDictzipFile();

    // length bytes of the uncompressed text from offset, inflating only the
    // chunks they lie in. Throws EMeaningDataError when they lie beyond the
    // text or a chunk does not inflate to its length.
    std::string Read(std::uint64_t offset, std::uint64_t length) const;

    std::uint32_t ChunkLength() const { return ChunkSize; }
    std::size_t ChunkCount() const { return ChunkStarts.size() - 1; }

  private:
    TMeaningFile File;
    std::uint32_t ChunkSize = 0;
    // Where each chunk's compressed bytes start in the file, and where the
    // last ends.
    std::vector<std::uint64_t> ChunkStarts;

    std::string Inflate(std::size_t chunk) const;
};

// How a database's index is sorted; the search follows it.
enum class TDictdOrder {
    // dictd's own: case folded, only letters, digits and spaces compared.
    Folded,
    // Case folded (as Lookup folds it), every character compared.
    Lower,
    // Byte by byte: the word is found as typed, in lower case, capitalised
    // and in capitals.
    Bytes,
    // None of these: every line is read.
    Unsorted,
};

class TDictdDatabase {
  public:
    // An entry longer than this is refused rather than read.
    static constexpr std::uint64_t MaxEntry = 1 << 20;

    // Opens indexPath and the data file beside it (NAME.dict.dz, else
    // NAME.dict); reads the whole index once to check its lines and find
    // its order. Throws EMeaningDataError on a malformed index or data file.
    explicit TDictdDatabase(const std::string& indexPath);
    ~TDictdDatabase();

    // NAME: "gcide", "freedict-deu-eng".
    const std::string& Name() const { return DatabaseName; }
    TDictdOrder Order() const { return IndexOrder; }

    // The entries whose headword is word, ignoring case (of ASCII letters
    // and of the Latin, Greek and Cyrillic letters UTF-8 writes in two
    // bytes), in the index's order; each entry's text is the gloss on one line. The
    // database's own entries (00-database-short, ...) are never found.
    std::vector<TMeaning> Lookup(std::string_view word) const;

  private:
    std::string DatabaseName;
    TMeaningFile Index;
    std::unique_ptr<TDictzipFile> Dictzip;
    std::unique_ptr<TMeaningFile> Plain;
    TDictdOrder IndexOrder = TDictdOrder::Unsorted;

    std::string Entry(std::uint64_t offset, std::uint64_t length) const;
};

// The language (ISO 639-3: "eng", "deu") a dictd database explains its
// headwords from, by its name: freedict-deu-eng is German, gcide English;
// empty when the name does not tell.
std::string DictdDatabaseLanguage(std::string_view name);
