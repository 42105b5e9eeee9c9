#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"

#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_SysUtils/Unit_FileText.h"
#include "Unit_SysUtils/Unit_Settings.h"
#include "Unit_SysUtils/Unit_SettingsStore.h"

#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

const char* const LangSettingsName = "LangSettings.ini";

std::string InBaseDir(const std::string& baseDir, const std::string& name) {
    // Joined as they are: an InstallDir ending in '/' gives "//".
    return baseDir + "/" + name;
}

std::string CannotRememberText(int failure) {
    const std::string lead = "The language choice cannot be remembered";
    const std::string path = UserStorePath();
    if (path.empty()) {
        return lead + ": neither XDG_CONFIG_HOME nor HOME names a folder for the settings";
    }
    return lead + ". Cannot write file \"" + path + "\". " + StoreErrorText(failure);
}

} // namespace

TLanguageEngine* LanguageEngine = nullptr;

TLanguageEngine::TLanguageEngine() : BaseDir(GetInstallDir()) {}

TLanguageEngine::~TLanguageEngine() = default;

void TLanguageEngine::LoadLanguageList() {
    const TIniValues files =
        TIniFile::Load(InBaseDir(BaseDir, LangSettingsName)).ReadSectionValues("Languages");
    LangList.clear();
    UnreadFiles.clear();
    // A file listed more than once, under any spelling, is read once per
    // rebuild; nullopt marks one that could not be read.
    std::map<std::string, std::optional<TLang>> read;
    for (const auto& entry : files) {
        const std::string path = InBaseDir(BaseDir, entry.second);
        const std::string canonical = CanonicalPath(path);
        auto known = read.find(canonical);
        if (known == read.end()) {
            std::optional<TLang> lang;
            // A language file that is too large or may not be read is left
            // out of the list: the other languages stay usable, and the
            // program still starts when it is one never chosen.
            // A FIFO, socket or device in a language file's place reads as
            // nothing at all: as unreadable as a file without permission.
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
                UnreadFiles.push_back("Cannot open file \"" + path + "\". " +
                                      StoreErrorText(NotRegularFile));
            } else {
                try {
                    const TIniFile file = TIniFile::Load(path);
                    lang.emplace();
                    lang->ID =
                        StrToIntDef(file.ReadLast("LangOptions", "LanguageID").value_or(""), 0);
                    lang->Name = file.ReadLast("LangOptions", "LanguageName").value_or("");
                    lang->FileName = path;
                } catch (const EFOpenError& error) {
                    UnreadFiles.push_back(error.what());
                }
            }
            known = read.emplace(canonical, std::move(lang)).first;
        }
        if (known->second) {
            LangList.push_back(*known->second);
        }
    }
}

TLang TLanguageEngine::FindLanguage(std::int32_t id) const {
    for (const TLang& lang : LangList) {
        if (lang.ID == id) {
            return lang;
        }
    }
    return TLang();
}

void TLanguageEngine::SetLanguage(std::int32_t id) {
    Apply(id);
    Remember(id);
}

void TLanguageEngine::Apply(std::int32_t id) {
    LoadLanguageList();
    const TLang lang = FindLanguage(id);
    if (lang.ID == 0 && !UnreadFiles.empty()) {
        // Rather than a window without captions, English.
        ApplyMessages(TIniFile(BuiltInEnglish).ReadSectionValues("Messages"));
        ReadNotice = UnreadText() + "\nThe built-in English texts are shown";
    } else {
        ApplyMessages(TIniFile::Load(lang.FileName).ReadSectionValues("Messages"));
    }
    CurrentLangID = id;
}

void TLanguageEngine::Remember(std::int32_t id) {
    // A store that already holds the choice needs no write, even where it
    // cannot be written; a value that vanished since start-up (its file was
    // removed) is stored again. A store that cannot take it leaves the
    // switch done and the user told, not a program that cannot start or a
    // half-done switch.
    int failure = 0;
    if (!WriteSetting(Settings::DefaultLangID, id, &failure)) {
        StoreNotice = CannotRememberText(failure);
    }
}

void TLanguageEngine::LoadDefaultLanguage() {
    // A value that is not a number is an error, not a silent default.
    const std::optional<std::int32_t> found = FindStoredNumber(Settings::DefaultLangID);
    const bool stored = found.has_value();
    std::int32_t id = found.value_or(Settings::DefaultLangID.Default);
    if (FindLanguage(id).ID == 0 && stored && id != 1 && !UnreadFiles.empty()) {
        // The chosen language may be in a file that cannot be read just
        // now: the choice is kept for a start that can read it.
        const std::string unread = UnreadText();
        Apply(1);
        if (ReadNotice.empty()) {
            ReadNotice = unread + "\nThe language chosen last stays chosen for the next start";
        }
        return;
    }
    if (FindLanguage(id).ID == 0) {
        id = 1;
    }
    // Stores id too when it was missing or named no installed language.
    SetLanguage(id);
}

std::string TLanguageEngine::UnreadText() const {
    std::string text;
    for (const std::string& file : UnreadFiles) {
        text += (text.empty() ? "" : "\n") + file;
    }
    return text;
}

std::string TLanguageEngine::TakeReadNotice() {
    std::string notice;
    notice.swap(ReadNotice);
    return notice;
}

std::string TLanguageEngine::TakeStoreNotice() {
    std::string notice;
    notice.swap(StoreNotice);
    return notice;
}

void TLanguageEngine::ApplyMessages(const TIniValues& values) {
    for (int i = 0; i < msgCount; ++i) {
        const TMessageEntry& entry = MessageEntries[i];
        std::string text = FindFirstValue(values, entry.Key).value_or("");
        if (entry.JoinedKey) {
            text += JoinSeparator + FindFirstValue(values, entry.JoinedKey).value_or("");
        }
        MessageTable[i] = std::move(text);
    }
    for (int i = 0; i < amsgCount; ++i) {
        const TMessageEntry& entry = AddedMessageEntries[i];
        AddedMessageTable[i] = FindFirstValue(values, entry.Key).value_or(entry.BuiltIn);
    }
}

void Unit_TLanguageEngine_Start() {
    LanguageEngine = new TLanguageEngine();
    try {
        LanguageEngine->LoadLanguageList();
        LanguageEngine->LoadDefaultLanguage();
    } catch (...) {
        Unit_TLanguageEngine_Stop();
        throw;
    }
}

void Unit_TLanguageEngine_Stop() {
    delete LanguageEngine;
    LanguageEngine = nullptr;
}
