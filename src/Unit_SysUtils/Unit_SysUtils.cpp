#include "Unit_SysUtils/Unit_SysUtils.h"

#include "Unit_SysUtils/Unit_Settings.h"
#include "Unit_SysUtils/Unit_SettingsStore.h"

#include <climits>
#include <unistd.h>

std::string GetInstallDir() {
    const char* const name = Settings::InstallDir.Key;
    // The user's own value wins, even when empty; an installation may leave
    // a default for everyone in the system folders.
    {
        // Only read: a store the user may not write still names the folder.
        TSettingsKey key(UserStorePath(), TSettingsKey::TMode::ReadOnly);
        if (key.ValueExists(name)) {
            return key.ReadString(name);
        }
    }
    for (const std::string& path : SystemStorePaths()) {
        TSettingsKey key(path, TSettingsKey::TMode::ReadOnly);
        if (key.ValueExists(name)) {
            return key.ReadString(name);
        }
    }
    // Nothing registered: the languages and the help lie beside the program,
    // as the default dictionary does, wherever the program was copied to.
    return ProgramFolder();
}

std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) {
        return {};
    }
    std::string folder(path, static_cast<std::size_t>(n));
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}
