/*
 * Loads graded word lists and answers which level a word has. The readers turn a tab-separated
 * file or a folder of scowl lists into a plain TCommonnessList, and the TCommonness constructor
 * turns that into a hash table that keeps its size. Under folding modes, words going in and words
 * asked for pass through the same KeyOf, so they meet as equal keys. The table is filled by the
 * constructor alone; lookups leave it unchanged and keep their scratch space per thread, so
 * threads can ask at once.
 */
#include "search/words/Commonness.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>

#include "search/words/Letters.h"

namespace {

[[noreturn]] void Malformed(std::string_view name, std::size_t line, const std::string& what) {
    throw ECommonnessError(std::string(name) + ": line " + std::to_string(line) + ": " + what);
}

// Letters as four bytes each: a key that no two letter sequences share.
void AppendLetters(const std::vector<TLetter>& letters, std::string& key) {
    for (const TLetter letter : letters) {
        char bytes[sizeof letter];
        std::memcpy(bytes, &letter, sizeof letter);
        key.append(bytes, sizeof bytes);
    }
}

} // namespace

TCommonnessList ParseCommonness(std::string_view text, std::string_view name) {
    TCommonnessList list;
    // A guess at the bytes per line that saves regrowth; a wrong one costs only time or memory.
    list.Entries.reserve(text.size() / 12);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF takes the whole rest. Without this case npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            Malformed(name, lineNumber, "no tab between word and level");
        }
        if (tab == 0) {
            Malformed(name, lineNumber, "no word before the tab");
        }
        const std::string_view word = line.substr(0, tab);
        const std::string_view number = line.substr(tab + 1);
        std::uint32_t level = 0;
        const auto [stop, error] =
            std::from_chars(number.data(), number.data() + number.size(), level);
        // from_chars takes no sign or leading space here and reports overflow as an error, but it
        // stops quietly at the first other character: "10x" reads as 10 with stop at the x, so
        // stop must be the end.
        if (number.empty() || error != std::errc() || stop != number.data() + number.size() ||
            level > TCommonnessList::MaxLevel) {
            Malformed(name, lineNumber,
                      "the level must be a whole number from 0 to " +
                          std::to_string(TCommonnessList::MaxLevel) + ", not '" +
                          std::string(number) + "'");
        }
        list.Entries.emplace_back(word, level);
    }
    return list;
}

std::optional<TCommonnessList> ReadCommonnessFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only a missing path means there is no list; another failure, such as a folder that may
        // not be searched, throws.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw ECommonnessError(path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw ECommonnessError(path + ": is a folder");
    }
    if (static_cast<std::uint64_t>(info.st_size) > TCommonnessList::MaxFileBytes) {
        throw ECommonnessError(path + ": larger than " +
                               std::to_string(TCommonnessList::MaxFileBytes >> 20) + " MiB");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ECommonnessError(path + ": " + std::strerror(errno));
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that shrank after stat gives fewer bytes than its size then, and parsing the
    // zero-filled rest must not happen.
    if (in.gcount() != static_cast<std::streamsize>(text.size())) {
        throw ECommonnessError(path + ": could not be read whole");
    }
    return ParseCommonness(text, path);
}

std::optional<TCommonnessList> ReadScowlCommonness(const std::string& folder) {
    static const std::regex Name("(english|american|british)-(words|upper|proper-names|"
                                 "contractions|abbreviations)\\.([0-9]+)");
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that cannot be opened counts as one without lists, not as an error.
    if (error) {
        return std::nullopt;
    }
    TCommonnessList all;
    bool any = false;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        // The whole name must match: "english-words.10" gives level 10, while
        // "english-words.10.bak" is passed over.
        if (!std::regex_match(name, match, Name)) {
            continue;
        }
        const std::uint32_t level = static_cast<std::uint32_t>(std::stoul(match[3].str()));
        const std::string path = entry.path().string();
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw ECommonnessError(path + ": " + std::strerror(errno));
        }
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                all.Entries.emplace_back(std::move(line), level);
            }
        }
        // The loop also stops at the normal end of the file, which sets other flags; bad() alone
        // tells a failed read.
        if (in.bad()) {
            throw ECommonnessError(path + ": could not be read whole");
        }
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    return all;
}

std::string CommonnessFileOf(const std::string& dictionary) {
    const std::size_t slash = dictionary.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The dot may belong to a folder: in "/a.b/words" it is at 2 and the name starts at 5, so the
    // result is "/a.b/words.common".
    const std::size_t dot = dictionary.find_last_of('.');
    // A dot that begins the name (".words") is no extension.
    if (dot == std::string::npos || dot <= nameStart) {
        return dictionary + ".common";
    }
    return dictionary.substr(0, dot) + ".common";
}

TCommonness::TCommonness(const TCommonnessList& list, const TWordModes& folding)
    : Folding(folding), Folds(folding.IgnoreCase || folding.Alphabet) {
    std::size_t slots = 16;
    // Doubles until the entries fill at most 70% of the slots: 11 entries fit 16 slots (112 >=
    // 110), 12 need 32. Duplicates count too, so the table never has to grow and keeps empty
    // slots, on which the probing in Add and Find relies to end.
    while (slots * 7 < list.Entries.size() * 10) {
        slots *= 2;
    }
    Hashes.assign(slots, 0);
    Slots.resize(slots);
    // An estimate for the reserve below. Keys may still grow past it, since slots hold offsets
    // into it and not pointers.
    std::size_t bytes = 0;
    for (const auto& entry : list.Entries) {
        if (entry.first.size() > InlineBytes) {
            bytes += entry.first.size();
        }
    }
    // Folded keys take four bytes a letter.
    Keys.reserve(Folds ? 4 * bytes : bytes);
    std::string key;
    for (const auto& [word, level] : list.Entries) {
        if (!Folds) {
            Add(word, level);
        } else if (KeyOf(word, key)) {
            Add(key, level);
        }
    }
}

// A quick hash of a key, eight bytes at a time.
std::uint32_t TCommonness::HashOf(std::string_view key) {
    // The length goes into the seed because the tail is padded with zeros: "a" and "a" followed by
    // a zero byte would otherwise hash alike.
    std::uint64_t h = 0x9E3779B97F4A7C15u ^ key.size();
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, 8);
        h = (h ^ chunk) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 32;
    }
    if (n > 0) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, n);
        h = (h ^ chunk) * 0xC4CEB9FE1A85EC53u;
    }
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15u;
    return static_cast<std::uint32_t>(h >> 32);
}

void TCommonness::Add(std::string_view key, std::uint32_t level) {
    const std::uint32_t full = HashOf(key);
    const std::uint32_t hash = Tag(full);
    const std::size_t mask = Slots.size() - 1;
    // Starts from the whole hash and not the tag, whose lowest bit is always set: the tag would
    // start every key at an odd slot. The step wraps round at the end of the table.
    for (std::size_t i = full & mask;; i = (i + 1) & mask) {
        // Keys are never removed, so the first gap on the path proves that the key is not in the
        // table yet.
        if (Hashes[i] == 0) {
            Hashes[i] = hash;
            TSlot& slot = Slots[i];
            slot.Level = level;
            slot.Length = static_cast<std::uint32_t>(key.size());
            if (key.size() <= InlineBytes) {
                std::memcpy(slot.Inline, key.data(), key.size());
            } else {
                slot.Offset = static_cast<std::uint32_t>(Keys.size());
                Keys.append(key);
            }
            ++Count;
            return;
        }
        // Equal tags only hint at equal keys, so the bytes decide.
        if (Hashes[i] == hash && KeyAt(Slots[i]) == key) {
            // Taking the minimum makes the order of entries irrelevant: a word listed at 35 and at
            // 10 ends at 10.
            Slots[i].Level = std::min(Slots[i].Level, level);
            return;
        }
    }
}

// Follows the same path as Add, so full must be HashOf of this very key; a gap ends the search.
std::uint32_t TCommonness::Find(std::string_view key, std::uint32_t full) const {
    const std::uint32_t hash = Tag(full);
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t i = full & mask;; i = (i + 1) & mask) {
        if (Hashes[i] == 0) {
            return Rarest;
        }
        if (Hashes[i] == hash && KeyAt(Slots[i]) == key) {
            return Slots[i].Level;
        }
    }
}

// An alphabet takes precedence over ignoring case. The letters become fixed-width bytes, so a
// folded key of five letters takes 20 bytes and fits in a slot, while six go to Keys.
bool TCommonness::KeyOf(std::string_view word, std::string& key) const {
    thread_local std::vector<TLetter> letters;
    key.clear();
    if (Folding.Alphabet) {
        if (!Folding.Alphabet->Cut(word, letters)) {
            return false;
        }
    } else {
        DecodeLetters(word, Folding.Chars, letters);
        for (TLetter& letter : letters) {
            letter = FoldLetter(letter, Folding.Chars, Folding.IgnoreCase);
        }
    }
    AppendLetters(letters, key);
    return true;
}

std::uint32_t TCommonness::Of(std::string_view word) const {
    if (!Folds) {
        return Find(word);
    }
    thread_local std::string key;
    return KeyOf(word, key) ? Find(key) : Rarest;
}

void TCommonness::Of(const std::string_view* words, std::size_t count,
                     std::uint32_t* levels) const {
    // Folded words need their key built first, so they are looked up one by one.
    if (Folds) {
        for (std::size_t i = 0; i < count; ++i) {
            levels[i] = Of(words[i]);
        }
        return;
    }
    // Each batch is walked twice: the first pass hashes the words and requests their starting
    // slots, the second probes while that memory arrives, reusing the hashes. 70 words go as 32,
    // 32 and 6.
    constexpr std::size_t Batch = 32;
    std::uint32_t hashes[Batch];
    const std::size_t mask = Slots.size() - 1;
    for (std::size_t start = 0; start < count; start += Batch) {
        const std::size_t n = std::min(Batch, count - start);
        for (std::size_t j = 0; j < n; ++j) {
            hashes[j] = HashOf(words[start + j]);
            const std::size_t slot = hashes[j] & mask;
            __builtin_prefetch(&Hashes[slot]);
            __builtin_prefetch(&Slots[slot]);
        }
        for (std::size_t j = 0; j < n; ++j) {
            levels[start + j] = Find(words[start + j], hashes[j]);
        }
    }
}
