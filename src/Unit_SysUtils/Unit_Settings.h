#pragma once
// Every value the program keeps in the user's settings store, declared once:
// its key, its type and, for a number, its default and the values it takes.
// They are read and written through the functions below, which open the
// store for the one value they handle.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

struct TSetting {
    enum class TType { Number, Text };
    const char* Key;
    TType Type;
    std::int32_t Default = 0;
    std::int32_t Lowest = 0;
    std::int32_t Highest = 0;
};

namespace Settings {

using TType = TSetting::TType;
constexpr std::int32_t AnyNumber = std::numeric_limits<std::int32_t>::max();
// The letters a length bound may name; 0 stands for none.
constexpr std::int32_t MostLetters = 999999;

// Where the program's languages and help lie (also in the system-wide
// stores), and the language chosen last.
constexpr TSetting InstallDir{"InstallDir", TType::Text};
constexpr TSetting DefaultLangID{"DefaultLangID", TType::Number, 1, -AnyNumber - 1, AnyNumber};

// The dictionary last searched, whether the user had chosen it (else it was
// a language's proposal, which the next start makes afresh), and the last
// chosen ones, newest first.
constexpr TSetting LastDictionary{"LastDictionary", TType::Text};
constexpr TSetting LastDictionaryChosen{"LastDictionaryChosen", TType::Number, 0, 0, 1};
constexpr TSetting RecentDictionaries[] = {
    {"RecentDictionary1", TType::Text}, {"RecentDictionary2", TType::Text},
    {"RecentDictionary3", TType::Text}, {"RecentDictionary4", TType::Text},
    {"RecentDictionary5", TType::Text},
};

// The search options are shown, the table's order (0: by word, 1: by
// letters, 2: by score) and the window's size meanwhile (0: the smallest).
constexpr TSetting SearchOptionsShown{"SearchOptionsShown", TType::Number, 0, 0, 1};
constexpr TSetting ResultsSortColumn{"ResultsSortColumn", TType::Number, 0, 0, 2};
constexpr TSetting OptionsWindowWidth{"OptionsWindowWidth", TType::Number, 0, 0, 100000};
constexpr TSetting OptionsWindowHeight{"OptionsWindowHeight", TType::Number, 0, 0, 100000};

// The search options.
constexpr TSetting OptionBlanks{"OptionBlanks", TType::Number, 0, 0, 255};
constexpr TSetting OptionMinLetters{"OptionMinLetters", TType::Number, 0, 0, MostLetters};
constexpr TSetting OptionMaxLetters{"OptionMaxLetters", TType::Number, 0, 0, MostLetters};
constexpr TSetting OptionExact{"OptionExact", TType::Number, 0, 0, 1};
constexpr TSetting OptionUnique{"OptionUnique", TType::Number, 0, 0, 1};
constexpr TSetting OptionPattern{"OptionPattern", TType::Text};
// Letters as written: 0 bytes, 1 characters; missing, the locale's (the
// window replaces the default).
constexpr TSetting OptionChars{"OptionChars", TType::Number, 0, 0, 1};
// The name of the alphabet chosen; none (or one not installed): letters as
// written.
constexpr TSetting OptionAlphabet{"OptionAlphabet", TType::Text};
// The user chose what a letter is: the language's alphabet no longer
// replaces the choice.
constexpr TSetting OptionLettersChosen{"OptionLettersChosen", TType::Number, 0, 0, 1};
constexpr TSetting OptionIgnoreCase{"OptionIgnoreCase", TType::Number, 0, 0, 1};
constexpr TSetting OptionPhrases{"OptionPhrases", TType::Number, 0, 0, 1};
constexpr TSetting OptionMaxWords{"OptionMaxWords", TType::Number, 3, 1, 99};

} // namespace Settings

// The number stored, as it stands: nothing when it is missing. Raises
// ERegistryException when it is not a number.
std::optional<std::int32_t> FindStoredNumber(const TSetting& setting);
// The number stored, or the setting's default when it is missing, not a
// number or out of range (the value then stays as it is).
std::int32_t ReadSetting(const TSetting& setting);
// The text stored; empty when it is missing or not a string.
std::string ReadSettingText(const TSetting& setting);

// Stores the value unless the store holds it already, so that a store that
// cannot be written still holds what it has. False when it could not be
// written; failure then says why (see StoreErrorText).
bool WriteSetting(const TSetting& setting, std::int32_t value, int* failure = nullptr);
bool WriteSettingText(const TSetting& setting, std::string_view text);
