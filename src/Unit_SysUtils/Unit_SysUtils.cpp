#include "Unit_SysUtils/Unit_SysUtils.h"

#include "Unit_SysUtils/Unit_SettingsStore.h"

std::string GetInstallDir() {
    const char* const name = "InstallDir";
    // The user's own value wins, even when empty; an installation may leave
    // a default for everyone in the system folders.
    {
        TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenExisting);
        if (key.ValueExists(name))
            return key.ReadString(name);
    }
    for (const std::string& path : SystemStorePaths()) {
        TSettingsKey key(path, TSettingsKey::TMode::ReadOnly);
        if (key.ValueExists(name))
            return key.ReadString(name);
    }
    return {};
}
