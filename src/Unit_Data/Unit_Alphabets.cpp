#include "Unit_Data/Unit_Alphabets.h"

#include "Unit_Data/Unit_IniFiles.h"

#include "search/words/Utf8.h"

#include <unicode/unistr.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace {

std::string FoldedName(const std::string& name) {
    std::string folded;
    icu::UnicodeString::fromUTF8(name).foldCase().toUTF8String(folded);
    return folded;
}

// What stands at path when it is no file to read, as the message says it;
// empty for a regular file.
std::string NotAFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "does not exist" : std::generic_category().message(errno);
    }
    if (S_ISREG(st.st_mode)) {
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        return "is a folder, not a file";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "is a FIFO, not a file";
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return "is a device, not a file";
    }
    return "is not a regular file";
}

// The file's text in UTF-8, as a Windows editor may have saved it: UTF-8's
// byte order mark is dropped, and a file that starts with UTF-16's (little
// or big endian) is converted, its line ends kept, so that line numbers
// stay. A unit of UTF-16 that is no character (a lone surrogate, an odd
// last byte) becomes the byte FF, which no UTF-8 text holds. Returns the
// encoding the file was read in.
const char* DecodeText(std::string& text) {
    const auto starts = [&](std::string_view mark) {
        return text.compare(0, mark.size(), mark) == 0;
    };
    if (starts("\xEF\xBB\xBF")) {
        text.erase(0, 3);
        return "UTF-8";
    }
    const bool little = starts("\xFF\xFE");
    if (!little && !starts("\xFE\xFF")) {
        return "UTF-8";
    }
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        return little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
    };
    std::string utf8;
    std::size_t i = 2;
    for (; i + 1 < text.size(); i += 2) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < text.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(
                    static_cast<std::int32_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)),
                    utf8);
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u < 0xE000) {
            utf8 += '\xFF';
        } else {
            AppendUtf8(static_cast<std::int32_t>(u), utf8);
        }
    }
    if (i < text.size()) {
        utf8 += '\xFF';
    }
    text = std::move(utf8);
    return "UTF-16";
}

// The offset of the first byte of text that is no part of valid UTF-8, or
// npos.
std::size_t FirstInvalidByte(std::string_view text) {
    std::int32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i, c);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

TAlphabetDefinition ReadDefinition(const std::string& path) {
    const auto fail = [&](const std::string& why) {
        return EAlphabetError("Alphabet file " + path + ": " + why);
    };
    const auto failAt = [&](std::size_t line, const std::string& why) {
        return EAlphabetError("Alphabet file " + path + ", line " + std::to_string(line) + ": " +
                              why);
    };
    if (const std::string what = NotAFile(path); !what.empty()) {
        throw fail(what);
    }
    std::string text;
    try {
        text = ReadIniFileText(path);
    } catch (const EFOpenError& e) {
        throw EAlphabetError(e.what());
    }
    if (text.empty()) {
        throw fail("is empty");
    }
    const char* encoding = DecodeText(text);
    if (const std::size_t bad = FirstInvalidByte(text); bad != std::string_view::npos) {
        throw failAt(IniLineAt(text, bad), std::string("not ") + encoding + " text");
    }
    const TIniFile ini(std::move(text));
    TAlphabetDefinition definition;
    definition.Name = ini.ReadLast("Alphabet", "Name").value_or("");
    if (definition.Name.empty()) {
        throw fail("[Alphabet] has no Name");
    }
    definition.FoldAccents =
        StrToIntDef(ini.ReadLast("Alphabet", "FoldAccents").value_or("0"), 0) != 0;
    // One entry past a limit is enough for the alphabet to refuse them.
    const std::vector<TIniEntry> tiles = ini.ReadSectionEntries("Tiles", TAlphabet::MaxTiles + 1);
    for (const TIniEntry& tile : tiles) {
        const std::int32_t points = StrToIntDef(tile.Value, -1);
        if (points < 0) {
            throw failAt(tile.Line,
                         "tile " + AlphabetText(tile.Key) + " has no value of 0 or more");
        }
        definition.Tiles.emplace_back(tile.Key, points);
    }
    const std::vector<TIniEntry> folds = ini.ReadSectionEntries("Folds", TAlphabet::MaxFolds + 1);
    for (const TIniEntry& fold : folds) {
        definition.Folds.emplace_back(fold.Key, fold.Value);
    }
    try {
        const TAlphabet check(definition);
    } catch (const EAlphabetError& e) {
        if (e.Part == TAlphabetPart::Tiles && e.Entry < tiles.size()) {
            throw failAt(tiles[e.Entry].Line, e.what());
        }
        if (e.Part == TAlphabetPart::Folds && e.Entry < folds.size()) {
            throw failAt(folds[e.Entry].Line, e.what());
        }
        throw fail(e.what());
    }
    return definition;
}

} // namespace

TAlphabetDefinition ReadAlphabetFile(const std::string& path) {
    try {
        return ReadDefinition(path);
    } catch (const std::bad_alloc&) {
        throw EAlphabetError("Alphabet file " + path + ": not enough memory to read it");
    }
}

TAlphabetList ListAlphabets(const std::string& dir) {
    TAlphabetList list;
    const TIniFile settings = TIniFile::Load(dir + "LangSettings.ini");
    // A file listed more than once, under any spelling, is read once.
    std::set<std::string> read;
    for (const auto& [key, file] : settings.ReadSectionValues("Alphabets")) {
        if (!read.insert(CanonicalPath(dir + file)).second) {
            continue;
        }
        try {
            list.Alphabets.push_back(ReadAlphabetFile(dir + file));
        } catch (const EAlphabetError& e) {
            list.Errors.emplace_back(e.what());
        }
    }
    return list;
}

TAlphabetDefinition FindAlphabet(const std::string& dir, const std::string& nameOrFile) {
    const bool isFile =
        nameOrFile.find('/') != std::string::npos ||
        (nameOrFile.size() > 4 && SameText(nameOrFile.substr(nameOrFile.size() - 4), ".ini"));
    if (isFile) {
        return ReadAlphabetFile(nameOrFile);
    }
    TAlphabetList list;
    try {
        list = ListAlphabets(dir);
    } catch (const EFOpenError& e) {
        // LangSettings.ini itself is there but cannot be read.
        throw EAlphabetError(e.what());
    }
    for (const TAlphabetDefinition& definition : list.Alphabets) {
        if (FoldedName(definition.Name) == FoldedName(nameOrFile)) {
            return definition;
        }
    }
    std::string known;
    for (const TAlphabetDefinition& definition : list.Alphabets) {
        known += (known.empty() ? "" : ", ") + definition.Name;
    }
    throw EAlphabetError(
        "no alphabet named " + nameOrFile +
        (known.empty() ? std::string(" (none installed)") : " (installed: " + known + ")"));
}
