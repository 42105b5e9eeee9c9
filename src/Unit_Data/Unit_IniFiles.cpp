/*
 * Keeps an INI text whole and answers queries from it. The TIniFile constructor cuts the text at a
 * zero byte and records the byte range after each section header; the lines in a range are split
 * and stripped anew by every query. A query finds its section first, then walks the range line by
 * line and splits each line at its equals sign. The free functions compare names, count lines and
 * convert values, and share no state.
 */
#include "Unit_Data/Unit_IniFiles.h"

#include "Unit_SysUtils/Unit_FileText.h"
#include "Unit_SysUtils/Unit_HexText.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Control characters count as blanks too. The cast keeps bytes from 128 up, negative where char is
// signed, from being stripped.
bool IsStripped(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Strip(std::string_view s) {
    while (!s.empty() && IsStripped(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsStripped(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Calls f(line) for each stripped, non-empty line of text[begin, end).
// CR, LF and CR LF each end a line; LF CR is two ends, the empty line
// between them is skipped like any other.
template <class F>
void ForEachLine(std::string_view text, std::size_t begin, std::size_t end, F f) {
    std::size_t pos = begin;
    while (pos < end) {
        std::size_t stop = pos;
        while (stop < end && !IsLineEnd(text[stop])) {
            ++stop;
        }
        std::string_view line = Strip(text.substr(pos, stop - pos));
        if (!line.empty()) {
            // pos is where the line starts before stripping, so it may point at a leading blank.
            f(line, pos);
        }
        if (stop + 1 < end && text[stop] == '\r' && text[stop + 1] == '\n') {
            pos = stop + 2;
        } else {
            pos = stop + 1;
        }
    }
}

bool IsSectionLine(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// The key and value of a key=value line; nullopt for a comment or a line
// without an equals sign.
std::optional<std::pair<std::string_view, std::string_view>> SplitKeyValue(std::string_view line) {
    // Needs a non-empty line, which ForEachLine guarantees.
    if (line.front() == ';') {
        return std::nullopt;
    }
    // Only the first equals sign splits: "a = b=c" gives the key "a" and the value "b=c".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return std::make_pair(Strip(line.substr(0, eq)), Strip(line.substr(eq + 1)));
}

// The line ends in text[from, to): CR, LF and CR LF, which counts once.
std::size_t LineEnds(std::string_view text, std::size_t from, std::size_t to) {
    std::size_t ends = 0;
    for (std::size_t i = from; i < to && i < text.size(); ++i) {
        // The look at text[i + 1] may pass to. A CR LF cut in two by to therefore still counts
        // once over adjoining ranges: nothing for the CR in the first, one for the LF in the
        // second.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++ends;
        }
    }
    return ends;
}

std::string FullPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    std::string cwd(4096, '\0');
    if (!::getcwd(cwd.data(), cwd.size())) {
        return path;
    }
    // getcwd ends the path with a zero byte; the unused rest of the buffer must go before anything
    // is appended.
    cwd.resize(cwd.find('\0'));
    return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

[[noreturn]] void RaiseOpenError(const std::string& path, int err) {
    throw EFOpenError("Cannot open file \"" + FullPath(path) + "\". " +
                      std::generic_category().message(err));
}

} // namespace

std::string ReadIniFileText(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return {};
    }
    std::string text;
    const int result = ReadSmallFile(path, MaxIniFileSize, text);
    // The path may have changed since the stat, so something other than a regular file can still
    // turn up here and reads as empty.
    if (result != 0 && result != NotRegularFile) {
        RaiseOpenError(path, result);
    }
    return text;
}

TIniFile::TIniFile(std::string text) : Text(std::move(text)) {
    // A zero byte ends the text.
    std::size_t zero = Text.find('\0');
    if (zero != std::string::npos) {
        Text.resize(zero);
    }
    const std::string_view all = Text;
    ForEachLine(all, 0, all.size(), [&](std::string_view line, std::size_t at) {
        if (!IsSectionLine(line)) {
            return;
        }
        // A header closes the section before it, at the start of the header's own line.
        if (!Sections.empty()) {
            Sections.back().End = at;
        }
        std::size_t begin = at;
        while (begin < all.size() && !IsLineEnd(all[begin])) {
            ++begin;
        }
        // End is the end of the text until a later header shortens it. Offsets, unlike views, stay
        // valid when the object is copied or moved. "[ Tiles ]" is stored as "Tiles".
        Sections.push_back(
            {std::string(Strip(line.substr(1, line.size() - 2))), begin, all.size()});
    });
}

TIniFile TIniFile::Load(const std::string& path) {
    return TIniFile(ReadIniFileText(path));
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
    // The last section of a name hides the earlier ones.
    for (auto it = Sections.rbegin(); it != Sections.rend(); ++it) {
        if (SameText(it->Name, name)) {
            return &*it;
        }
    }
    return nullptr;
}

TIniValues TIniFile::ReadSectionValues(std::string_view section) const {
    TIniValues values;
    // The loop keeps the returned vector alive, so its strings can be moved out.
    for (TIniEntry& entry : ReadSectionEntries(section)) {
        values.emplace_back(std::move(entry.Key), std::move(entry.Value));
    }
    return values;
}

std::vector<TIniEntry> TIniFile::ReadSectionEntries(std::string_view section,
                                                    std::size_t most) const {
    std::vector<TIniEntry> entries;
    if (const TSection* s = FindSection(section)) {
        // Counted on from one line to the next, so the whole walk reads
        // the text once.
        std::size_t counted = 0;
        std::size_t number = 1;
        ForEachLine(Text, s->Begin, s->End, [&](std::string_view line, std::size_t at) {
            // ForEachLine cannot be stopped early; once most entries are held, the remaining lines
            // are passed over.
            if (entries.size() == most) {
                return;
            }
            if (auto kv = SplitKeyValue(line)) {
                number += LineEnds(Text, counted, at);
                counted = at;
                entries.push_back({std::string(kv->first), std::string(kv->second), number});
            }
        });
    }
    return entries;
}

std::optional<std::string> TIniFile::ReadLast(std::string_view section,
                                              std::string_view key) const {
    std::optional<std::string> found;
    if (const TSection* s = FindSection(section)) {
        ForEachLine(Text, s->Begin, s->End, [&](std::string_view line, std::size_t) {
            auto kv = SplitKeyValue(line);
            if (kv && SameText(kv->first, key)) {
                // Each match overwrites the one before, so the last wins. A key with nothing after
                // its equals sign gives an empty text, not nullopt.
                found = std::string(kv->second);
            }
        });
    }
    return found;
}

std::size_t IniLineAt(std::string_view text, std::size_t at) {
    return 1 + LineEnds(text, 0, at);
}

std::string CanonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::optional<std::string> FindFirstValue(const TIniValues& values, std::string_view key) {
    for (const auto& [k, v] : values) {
        if (SameText(k, key)) {
            return v;
        }
    }
    return std::nullopt;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // tolower is undefined for negative values other than EOF, hence the casts. It follows the
        // C locale in force.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t def) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        // The sign goes before the prefix is looked for, so "-$10" gives -16.
        text.remove_prefix(1);
    }
    std::uint32_t magnitude = 0;
    bool hex = false;
    if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
        hex = true;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    // A lone sign or prefix, such as "-" or "0x", ends here.
    if (text.empty()) {
        return def;
    }
    if (hex) {
        const auto v = ParseHex32(text);
        if (!v) {
            return def;
        }
        // All 32 bits are allowed, so "$FFFFFFFF" becomes -1 in the final cast.
        magnitude = *v;
    } else {
        // The negative range reaches one further than the positive one.
        const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
        std::uint64_t v = 0;
        for (char c : text) {
            if (c < '0' || c > '9') {
                return def;
            }
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
            // Tested after every digit, so v cannot overflow 64 bits however long the text is.
            if (v > limit) {
                return def;
            }
        }
        magnitude = static_cast<std::uint32_t>(v);
    }
    // Unsigned negation wraps where a signed one could overflow: for "-2147483648", 0 - 2147483648
    // is 0x80000000, which the cast turns into the lowest value.
    std::uint32_t bits = negative ? 0u - magnitude : magnitude;
    return static_cast<std::int32_t>(bits);
}
