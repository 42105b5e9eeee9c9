#pragma once
// The text of a settings store file as the program writes it: the export
// header, the program's key, then the value lines.

#include <string>
#include <string_view>

inline constexpr std::string_view StoreFileHeader = "Windows Registry Editor Version 5.00\n\n";
inline constexpr std::string_view StoreFileKey =
    "[HKEY_CURRENT_USER\\Software\\Zembrava\\VORTELLO]\n";

inline std::string StoreFileText(const std::string& valueLines) {
    return std::string(StoreFileHeader) + std::string(StoreFileKey) + valueLines;
}
