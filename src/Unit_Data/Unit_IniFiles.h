#pragma once
// The reader of LangSettings.ini and the language files. Bytes stay bytes:
// no code-page conversion, no byte-order-mark handling.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// key=value lines of one INI section, in file order.
using TIniValues = std::vector<std::pair<std::string, std::string>>;

// A key=value line with its line number, from 1 (CR, LF and CR LF each end
// a line).
struct TIniEntry {
    std::string Key;
    std::string Value;
    std::size_t Line = 0;
};

// "Cannot open file "<full path>". <the system's reason>"
class EFOpenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Language files are a few kilobytes; anything bigger than this is refused
// as too large rather than read into memory.
constexpr std::size_t MaxIniFileSize = std::size_t{4} << 20;

// The whole file as bytes. An empty path, a missing file and anything that is
// not a plain file (a folder, say) read as empty; a plain file that cannot be
// opened or read, or is too large, raises EFOpenError.
std::string ReadIniFileText(const std::string& path);

class TIniFile {
  public:
    explicit TIniFile(std::string text);
    // ReadIniFileText, then parsed.
    static TIniFile Load(const std::string& path);

    // Every key=value line of the section, keys and values stripped. When the
    // section occurs more than once, only its last occurrence counts.
    TIniValues ReadSectionValues(std::string_view section) const;
    // The same lines, each with its line number; only the first most of
    // them.
    std::vector<TIniEntry> ReadSectionEntries(std::string_view section,
                                              std::size_t most = SIZE_MAX) const;
    // The value of the key's last occurrence in the section.
    std::optional<std::string> ReadLast(std::string_view section, std::string_view key) const;

  private:
    struct TSection {
        std::string Name;
        std::size_t Begin, End; // byte range of the lines after the header
    };
    const TSection* FindSection(std::string_view name) const;

    std::string Text;
    std::vector<TSection> Sections;
};

// The number, from 1, of the line that holds text[at], with the line ends
// TIniFile reads.
std::size_t IniLineAt(std::string_view text, std::size_t at);

// One spelling for every way of naming a file (./, .., links), so that a
// file listed many times is read once; a missing file keeps its spelling.
std::string CanonicalPath(const std::string& path);

// The first value of key in values, compared as INI keys are.
std::optional<std::string> FindFirstValue(const TIniValues& values, std::string_view key);

// Section names and keys ignore letter case, in the user's 8-bit code page.
bool SameText(std::string_view a, std::string_view b);

// A signed 32-bit integer: an optional sign, then decimal digits or 1 to 8 hex
// digits after "$", "x", "X", "0x" or "0X" (two's complement). Anything else,
// an empty text included, gives def.
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);
