/*
 * Looks a word up in a dictd index and fetches the text of its entries. Opening a database checks
 * each index line and finds out which order the headwords keep; a lookup then searches the mapped
 * index with the same Compare that proved the order, so a change to Compare or NextUnit affects
 * both sides at once. A matching line gives an offset and a length in the uncompressed text, which
 * is read straight from a plain data file or put together from the inflated chunks of a dictzip
 * file. Malformed data raises EMeaningDataError instead of giving a partial answer.
 */
#include "search/meanings/Dictd.h"

#include "search/meanings/MeaningText.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Bounds both the headwords of the index and the word looked up, in bytes: a longer word cannot be
// in an index that passed the check, so Lookup gives up on it at once.
constexpr std::size_t MaxHeadword = 4096;
// A headword with more entries than this is malformed data.
constexpr std::size_t MaxEntries = 10000;

// Only A to Z change, whatever the locale; bytes from 0x80 up pass through.
unsigned char LowerByte(unsigned char b) {
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

// A letter of two UTF-8 bytes in lower case, for the alphabets of the
// program's languages: Latin-1 and Latin Extended-A, Greek and Cyrillic
// capitals; any other code point as it is. The result takes two bytes too.
std::uint32_t LowerCodePoint(std::uint32_t c) {
    // These capitals lie 0x20 below their small letters: 0xC9 (É) becomes 0xE9. 0xD7 is the
    // multiplication sign and 0x3A2 is unassigned, so neither has a small form.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    // These Cyrillic capitals lie 0x50 below their small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    // In these ranges a capital comes right before its small letter, at even code points in some
    // and at odd ones in others: 0x100 becomes 0x101, 0x139 becomes 0x13A. The gaps (0x130, 0x131,
    // 0x138, 0x149, 0x178) hold letters whose neighbour is not their other case.
    const bool evenCapitals =
        (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenCapitals && c % 2 == 0) || (oddCapitals && c % 2 == 1)) {
        return c + 1;
    }
    return c;
}

// The next unit of s from i: an ASCII byte, a two-byte UTF-8 character, or
// any other byte alone, in lower case when fold. Units compare as the bytes
// they stand for.
std::uint32_t NextUnit(std::string_view s, std::size_t& i, bool fold) {
    // The caller must make sure that i is below s.size().
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) {
        return fold ? LowerByte(b) : b;
    }
    // A lead byte at the end of s, or one with no continuation byte after it, falls through and is
    // taken alone, so broken UTF-8 still moves i forward.
    if (b >= 0xC2 && b <= 0xDF && i < s.size() &&
        (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        std::uint32_t c = (b & 0x1Fu) << 6 | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
        if (fold) {
            c = LowerCodePoint(c);
        }
        // Packs the character into its two bytes again: C3 89 is decoded to 0xC9, folded to 0xE9
        // and returned as 0xC3A9.
        return (0xC0 | c >> 6) << 8 | (0x80 | (c & 0x3F));
    }
    // The shift makes a lone byte sort among the lead bytes of two-byte units. Its zero low byte
    // tells AppendUnit that no second byte follows, as a continuation byte is at least 0x80.
    return std::uint32_t{b} << 8;
}

void AppendUnit(std::string& text, std::uint32_t unit) {
    if (unit < 0x80) {
        text += static_cast<char>(unit);
        return;
    }
    text += static_cast<char>(unit >> 8);
    if ((unit & 0xFF) != 0) {
        text += static_cast<char>(unit & 0xFF);
    }
}

// Whether dictd's own order compares the byte c: letters, digits, spaces
// and every byte of a multibyte character.
bool Compared(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || b == ' ' || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
           (b >= 'A' && b <= 'Z');
}

// Negative, zero or positive as a sorts before, with or after b. Under Folded, different words can
// be equal: "re-use" and "reuse" give 0, so whoever needs the exact word must test it again with
// SameIgnoringCase.
int Compare(TDictdOrder order, std::string_view a, std::string_view b) {
    const bool fold = order != TDictdOrder::Bytes;
    std::size_t i = 0;
    std::size_t j = 0;
    while (true) {
        // Skipping comes before the end test, so that marks at the end do not count either: "etc."
        // equals "etc".
        if (order == TDictdOrder::Folded) {
            while (i < a.size() && !Compared(a[i])) {
                ++i;
            }
            while (j < b.size() && !Compared(b[j])) {
                ++j;
            }
        }
        if (i == a.size() || j == b.size()) {
            // The string that runs out first sorts first: "car" against "card" gives 0 - 1 = -1,
            // and two that end together give 0.
            return (i == a.size() ? 0 : 1) - (j == b.size() ? 0 : 1);
        }
        const std::uint32_t x = NextUnit(a, i, fold);
        const std::uint32_t y = NextUnit(b, j, fold);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
}

// Uses Lower and not Folded, so hyphens and other marks still tell words apart.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return Compare(TDictdOrder::Lower, a, b) == 0;
}

std::string LowerCase(std::string_view text) {
    std::string lower;
    for (std::size_t i = 0; i < text.size();) {
        AppendUnit(lower, NextUnit(text, i, true));
    }
    return lower;
}

// Without a tab, find gives npos and the whole line is the headword.
std::string_view Headword(std::string_view line) {
    return line.substr(0, line.find('\t'));
}

// The database's own entries: 00-database-short, 00databaseurl, ...
bool IsHeaderEntry(std::string_view headword) {
    return headword.substr(0, 3) == "00-" || headword.substr(0, 10) == "00database";
}

// Headword is a view into the line it was parsed from, so it must not outlive that text, here the
// mapped index.
struct TIndexLine {
    std::string_view Headword;
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
};

// headword, offset, length and, as dictfmt may add, the headword as
// written.
bool ParseIndexLine(std::string_view line, TIndexLine& parsed) {
    std::string_view fields[4];
    std::size_t count = 0;
    std::size_t pos = 0;
    while (count < 4) {
        const std::size_t tab = line.find('\t', pos);
        fields[count++] = line.substr(pos, tab == std::string_view::npos ? tab : tab - pos);
        if (tab == std::string_view::npos) {
            break;
        }
        pos = tab + 1;
        // A tab after the fourth field would start a fifth, which makes the line malformed.
        if (count == 4) {
            return false;
        }
    }
    // Some databases have lines with an empty headword; they are never found.
    if (count < 3 || fields[0].size() > MaxHeadword) {
        return false;
    }
    // When a number does not decode, parsed is left partly filled, so callers use it only on true.
    parsed.Headword = fields[0];
    return DecodeDictdNumber(fields[1], parsed.Offset) &&
           DecodeDictdNumber(fields[2], parsed.Length);
}

// Little-endian: the bytes 34 12 give 0x1234. The caller must have checked that pos + 1 lies
// inside bytes. Going through unsigned char keeps a byte of 0x80 or more from turning negative.
std::uint16_t Le16(const std::string& bytes, std::size_t pos) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[pos]) |
                                      static_cast<unsigned char>(bytes[pos + 1]) << 8);
}

// True for a directory too; the TMeaningFile opened afterwards refuses what is not a regular file.
bool FileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

} // namespace

bool DecodeDictdNumber(std::string_view text, std::uint64_t& value) {
    // Ten digits are 60 bits: more than any file holds.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    // From here on value is overwritten even if a bad character makes the result false.
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= 'A' && c <= 'Z') {
            digit = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            digit = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            digit = c - '0' + 52;
        } else if (c == '+') {
            digit = 62;
        } else if (c == '/') {
            digit = 63;
        } else {
            return false;
        }
        // Each digit adds six bits: "Bk" is 1 * 64 + 36 = 100.
        value = value << 6 | static_cast<std::uint64_t>(digit);
    }
    return true;
}

// Walks the gzip header field by field to find the first compressed byte, then turns the chunk
// sizes into positions in the file.
TDictzipFile::TDictzipFile(const std::string& path) : File(path) {
    const auto fail = [&](const std::string& what) { RaiseMeaningDataError(path, what); };
    // The fixed header, the extra field (at most 65535 bytes) and room for
    // a file name and comment.
    const std::string head = File.Read(0, 10 + 2 + 65535 + 8192);
    // Twelve bytes are the fixed header and the length of the extra field, so this test must come
    // before that length is read at 10.
    if (head.size() < 12 || static_cast<unsigned char>(head[0]) != 0x1f ||
        static_cast<unsigned char>(head[1]) != 0x8b || head[2] != 8) {
        fail("not a gzip file");
    }
    const auto flags = static_cast<unsigned char>(head[3]);
    if ((flags & 4) == 0) {
        fail("not a dictzip file: no chunk table");
    }
    const std::size_t extraLength = Le16(head, 10);
    std::size_t pos = 12;
    const std::size_t extraEnd = pos + extraLength;
    if (extraEnd > head.size()) {
        fail("the header is cut short");
    }
    bool found = false;
    std::vector<std::uint16_t> sizes;
    // Each subfield has two id bytes, a two-byte length and its data. Those with another id than
    // RA are stepped over.
    while (pos + 4 <= extraEnd) {
        const std::size_t length = Le16(head, pos + 2);
        const std::size_t data = pos + 4;
        if (data + length > extraEnd) {
            fail("the header's extra field is malformed");
        }
        if (head[pos] == 'R' && head[pos + 1] == 'A') {
            if (length < 6) {
                fail("the chunk table is cut short");
            }
            const std::uint16_t version = Le16(head, data);
            ChunkSize = Le16(head, data + 2);
            const std::size_t count = Le16(head, data + 4);
            // The length must match the count exactly before the sizes are read: three chunks need
            // 6 + 2 * 3 = 12 bytes.
            if (version != 1 || ChunkSize == 0 || count == 0 || length != 6 + 2 * count) {
                fail("the chunk table is malformed");
            }
            for (std::size_t i = 0; i < count; ++i) {
                sizes.push_back(Le16(head, data + 6 + 2 * i));
            }
            found = true;
        }
        pos = data + length;
    }
    if (!found) {
        fail("not a dictzip file: no chunk table");
    }
    pos = extraEnd;
    // The order matters: in the header the name (8) comes before the comment (16).
    for (const unsigned char field : {8, 16}) {
        // The file name and the comment end at a zero byte.
        if ((flags & field) != 0) {
            const std::size_t zero = head.find('\0', pos);
            if (zero == std::string::npos) {
                fail("the header is cut short");
            }
            pos = zero + 1;
        }
    }
    // The header's own two-byte checksum is stepped over, not compared.
    if ((flags & 2) != 0) {
        pos += 2;
    }
    // ChunkStarts gets one element more than there are chunks, so that chunk i ends where i + 1
    // starts: data at 100 with sizes 30 and 40 gives 100, 130, 170.
    std::uint64_t start = pos;
    ChunkStarts.push_back(start);
    for (const std::uint16_t size : sizes) {
        start += size;
        ChunkStarts.push_back(start);
    }
    if (start > File.Size()) {
        fail("the chunk table runs past the end of the file");
    }
}

TDictzipFile::~TDictzipFile() = default;

// chunk must be below ChunkCount(), which Read checks first.
std::string TDictzipFile::Inflate(std::size_t chunk) const {
    const std::string compressed =
        File.Read(ChunkStarts[chunk], ChunkStarts[chunk + 1] - ChunkStarts[chunk]);
    // One byte of room more than a chunk holds tells a chunk that is too
    // long.
    std::string text(std::size_t{ChunkSize} + 1, '\0');
    z_stream stream{};
    // Negative window bits make zlib expect raw deflate data, without a gzip header or trailer, as
    // the bytes of a chunk are.
    if (inflateInit2(&stream, -15) != Z_OK) {
        throw std::bad_alloc();
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = static_cast<uInt>(text.size());
    int result = Z_OK;
    while (result == Z_OK && stream.avail_in > 0 && stream.avail_out > 0) {
        result = inflate(&stream, Z_SYNC_FLUSH);
    }
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Read finds a chunk by dividing the offset by ChunkSize, so each chunk but the last must
    // inflate to exactly that length. Z_BUF_ERROR only says that zlib could make no progress; the
    // length then decides.
    const bool last = chunk + 1 == ChunkCount();
    if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ||
        produced > ChunkSize || (!last && produced != ChunkSize) || produced == 0) {
        RaiseMeaningDataError(File.Path(), "chunk " + std::to_string(chunk) + " is broken");
    }
    text.resize(produced);
    return text;
}

std::string TDictzipFile::Read(std::uint64_t offset, std::uint64_t length) const {
    std::string text;
    if (length == 0) {
        return text;
    }
    const std::uint64_t end = offset + length;
    // The first test catches a sum that wrapped round. end - 1 is the last byte wanted, so an
    // entry that ends on a chunk border does not ask for the next chunk.
    if (end < offset || (end - 1) / ChunkSize >= ChunkCount()) {
        RaiseMeaningDataError(File.Path(), "an entry lies beyond the end of the text");
    }
    for (std::uint64_t chunk = offset / ChunkSize; chunk <= (end - 1) / ChunkSize; ++chunk) {
        const std::string part = Inflate(static_cast<std::size_t>(chunk));
        const std::uint64_t chunkStart = chunk * ChunkSize;
        // from and to count inside this chunk. With chunks of 100 bytes, offset 250 and length 100
        // take 50 to 100 of chunk 2 and 0 to 50 of chunk 3.
        const std::uint64_t from = std::max(offset, chunkStart) - chunkStart;
        const std::uint64_t to = std::min(end, chunkStart + part.size()) - chunkStart;
        if (to <= from && chunk != offset / ChunkSize) {
            break;
        }
        if (from >= part.size() || to < from) {
            RaiseMeaningDataError(File.Path(), "an entry lies beyond the end of the text");
        }
        text.append(part, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    }
    // The last chunk may be shorter than ChunkSize, so an entry can pass the first check and still
    // come out short.
    if (text.size() != length) {
        RaiseMeaningDataError(File.Path(), "an entry lies beyond the end of the text");
    }
    return text;
}

TDictdDatabase::TDictdDatabase(const std::string& indexPath) : Index(indexPath, true) {
    const std::size_t slash = indexPath.find_last_of('/');
    std::string base = indexPath;
    // "dir/gcide.index" gives the base "dir/gcide" and the name "gcide". Only the end is cut, so
    // slash still points to the right place.
    if (base.size() > 6 && base.compare(base.size() - 6, 6, ".index") == 0) {
        base.resize(base.size() - 6);
    }
    DatabaseName = base.substr(slash == std::string::npos ? 0 : slash + 1);
    // Exactly one of Dictzip and Plain is set once the constructor succeeds; Entry relies on it.
    if (FileExists(base + ".dict.dz")) {
        Dictzip = std::make_unique<TDictzipFile>(base + ".dict.dz");
    } else if (FileExists(base + ".dict")) {
        Plain = std::make_unique<TMeaningFile>(base + ".dict");
    } else {
        RaiseMeaningDataError(indexPath, "no " + base + ".dict.dz or .dict beside it");
    }

    // Every line checked once, and the order found.
    bool folded = true;
    bool lower = true;
    bool bytes = true;
    std::string_view previous;
    const std::string_view text = Index.Bytes();
    std::size_t lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++lineNumber;
        TIndexLine line;
        if (!ParseIndexLine(text.substr(pos, end - pos), line)) {
            RaiseMeaningDataError(indexPath,
                                  "line " + std::to_string(lineNumber) + " is malformed");
        }
        pos = end + 1;
        // Comparing neighbours is enough to prove the order of the whole index. Equal headwords
        // may follow each other, and the first line has nothing before it.
        if (lineNumber > 1) {
            folded = folded && Compare(TDictdOrder::Folded, previous, line.Headword) <= 0;
            lower = lower && Compare(TDictdOrder::Lower, previous, line.Headword) <= 0;
            bytes = bytes && Compare(TDictdOrder::Bytes, previous, line.Headword) <= 0;
        }
        previous = line.Headword;
    }
    // Several orders can hold at once and the first one wins: Folded and Lower need a single
    // search key, Bytes up to four.
    IndexOrder = folded  ? TDictdOrder::Folded
                 : lower ? TDictdOrder::Lower
                 : bytes ? TDictdOrder::Bytes
                         : TDictdOrder::Unsorted;
}

TDictdDatabase::~TDictdDatabase() = default;

std::string TDictdDatabase::Entry(std::uint64_t offset, std::uint64_t length) const {
    if (Dictzip) {
        return Dictzip->Read(offset, length);
    }
    // Subtracting instead of adding keeps a huge length from wrapping round and passing the test.
    if (offset > Plain->Size() || length > Plain->Size() - offset) {
        RaiseMeaningDataError(Plain->Path(), "an entry lies beyond the end of the file");
    }
    return Plain->Read(offset, static_cast<std::size_t>(length));
}

std::vector<TMeaning> TDictdDatabase::Lookup(std::string_view word) const {
    std::vector<TMeaning> meanings;
    if (word.empty() || word.size() > MaxHeadword) {
        return meanings;
    }
    const std::string_view text = Index.Bytes();
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    std::uint64_t total = 0;
    const auto take = [&](std::string_view lineText) {
        TIndexLine line;
        if (!ParseIndexLine(lineText, line)) {
            RaiseMeaningDataError(Index.Path(), "malformed line for '" + std::string(word) + "'");
        }
        // A Folded search for "reuse" also meets "re-use", which is dropped here.
        if (!SameIgnoringCase(line.Headword, word) || IsHeaderEntry(line.Headword)) {
            return;
        }
        // Lines that point to the same entry give it once.
        if (!seen.insert({line.Offset, line.Length}).second) {
            return;
        }
        // The limits are tested before Entry reads anything. total cannot wrap: each step adds at
        // most MaxEntry, and passing MaxMeaningBytes raises.
        if (line.Length > MaxEntry) {
            RaiseMeaningDataError(Index.Path(), "the entry for '" + std::string(line.Headword) +
                                                    "' is " + std::to_string(line.Length) +
                                                    " bytes long, too long to show");
        }
        total += line.Length;
        if (total > MaxMeaningBytes || seen.size() > MaxEntries) {
            RaiseMeaningDataError(Index.Path(), "the entries for '" + std::string(word) +
                                                    "' are too many to show");
        }
        meanings.push_back({DatabaseName, std::string(line.Headword), "",
                            OneLine(Entry(line.Offset, line.Length))});
    };

    if (IndexOrder == TDictdOrder::Unsorted) {
        for (std::size_t pos = 0; pos < text.size();) {
            const std::string_view line = LineAt(text, pos);
            if (SameIgnoringCase(Headword(line), word)) {
                take(line);
            }
            pos += line.size() + 1;
        }
        return meanings;
    }
    std::vector<std::string> keys{std::string(word)};
    if (IndexOrder == TDictdOrder::Bytes) {
        // Upper and lower case lie apart: look for the word as typed, in
        // lower case, capitalised and in capitals.
        std::string lower = LowerCase(word);
        std::string upper = lower;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        });
        // word is not empty here, so there is a first byte to replace.
        std::string capital = lower;
        capital[0] = upper[0];
        // "Paris" gives the keys "Paris", "paris" and "PARIS"; the capitalised form repeats the
        // first and is left out, so its lines are not visited twice.
        for (std::string& key : {std::ref(lower), std::ref(capital), std::ref(upper)}) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                keys.push_back(std::move(key));
            }
        }
    }
    for (const std::string& key : keys) {
        // The predicate must use the order the index was found to keep. Lines equal to the key
        // then form one run, and the first different line ends it.
        std::size_t pos = LowerBoundLine(text, [&](std::string_view line) {
            return Compare(IndexOrder, Headword(line), key) < 0;
        });
        while (pos < text.size()) {
            const std::string_view line = LineAt(text, pos);
            if (Compare(IndexOrder, Headword(line), key) != 0) {
                break;
            }
            take(line);
            pos += line.size() + 1;
        }
    }
    return meanings;
}

std::string DictdDatabaseLanguage(std::string_view name) {
    // Twelve characters are the prefix of nine and a code of three: "freedict-deu-eng" gives
    // "deu".
    if (name.substr(0, 9) == "freedict-" && name.size() >= 12) {
        return std::string(name.substr(9, 3));
    }
    // Debian's English dictionaries for dictd.
    static constexpr const char* English[] = {
        "gcide",    "wn",     "devil",     "jargon",  "foldoc",         "vera",
        "elements", "easton", "hitchcock", "bouvier", "moby-thesaurus", "web1913",
    };
    for (const char* english : English) {
        if (name == english) {
            return "eng";
        }
    }
    return "";
}
