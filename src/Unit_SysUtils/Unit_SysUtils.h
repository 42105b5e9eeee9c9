#pragma once
// Installed languages and the installation folder.

#include <cstdint>
#include <string>
#include <vector>

struct TLang {
    std::int32_t ID = 0; // 0 stands for no language
    std::string Name;
    std::string FileName; // full path of the language file
};

using TLangList = std::vector<TLang>;

// The installation folder: the user's InstallDir; when the user's store has
// none, the first system-wide store that has one; when no store has one, the
// program's own folder. Never writes. Raises ERegistryException ("Invalid
// data type for 'InstallDir'") for a value that is not a string.
std::string GetInstallDir();

// The folder of the running program's file, links resolved, without a final
// separator; the empty text when the system does not say.
std::string ProgramFolder();
