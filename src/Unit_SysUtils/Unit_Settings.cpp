/*
 * Reads and writes single values of the user's settings store, opening it anew in each call. The
 * readers turn a missing or mistyped value into a default or an empty text. The writers compare
 * with the stored value first and open the store for writing only when it differs.
 */
#include "Unit_SysUtils/Unit_Settings.h"

#include "Unit_SysUtils/Unit_SettingsStore.h"

std::optional<std::int32_t> FindStoredNumber(const TSetting& setting) {
    const TSettingsKey key(UserStorePath(), TSettingsKey::TMode::ReadOnly);
    // Asked first because ReadInteger throws for a missing value as well as for a mistyped one.
    if (!key.ValueExists(setting.Key)) {
        return std::nullopt;
    }
    return key.ReadInteger(setting.Key);
}

std::int32_t ReadSetting(const TSetting& setting) {
    try {
        const std::optional<std::int32_t> value = FindStoredNumber(setting);
        // A stored 120 for OptionMaxWords, which takes 1 to 99, gives its default 3.
        if (value && *value >= setting.Lowest && *value <= setting.Highest) {
            return *value;
        }
    } catch (const ERegistryException&) {
        // Not a number: the default.
    }
    return setting.Default;
}

std::string ReadSettingText(const TSetting& setting) {
    try {
        const TSettingsKey key(UserStorePath(), TSettingsKey::TMode::ReadOnly);
        return key.ReadString(setting.Key);
    } catch (const ERegistryException&) {
        return std::string(); // not a string
    }
}

bool WriteSetting(const TSetting& setting, std::int32_t value, int* failure) {
    try {
        // An empty optional equals no number, so a missing value goes on to the write.
        if (FindStoredNumber(setting) == value) {
            return true;
        }
    } catch (const ERegistryException&) {
        // Not a number: replaced.
    }
    TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenOrCreate);
    if (key.TryWriteInteger(setting.Key, value)) {
        return true;
    }
    if (failure) {
        *failure = key.Failure();
    }
    return false;
}

bool WriteSettingText(const TSetting& setting, std::string_view text) {
    {
        const TSettingsKey key(UserStorePath(), TSettingsKey::TMode::ReadOnly);
        try {
            // ReadString gives an empty text for a missing value too; without ValueExists, an
            // empty text would pass as stored already.
            if (key.ValueExists(setting.Key) && key.ReadString(setting.Key) == text) {
                return true;
            }
        } catch (const ERegistryException&) {
            // Not a string: replaced.
        }
    }
    TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenOrCreate);
    return key.TryWriteString(setting.Key, text);
}
