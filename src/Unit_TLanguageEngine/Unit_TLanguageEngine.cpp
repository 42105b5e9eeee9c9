#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"

#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_SysUtils/Unit_SettingsStore.h"

#include <map>

namespace {

const char* const LangSettingsName = "LangSettings.ini";
const char* const DefaultLangIDName = "DefaultLangID";

std::string InBaseDir(const std::string& baseDir, const std::string& name) {
    // Joined as they are: an InstallDir ending in '/' gives "//".
    return baseDir + "/" + name;
}

} // namespace

TLanguageEngine* LanguageEngine = nullptr;

TLanguageEngine::TLanguageEngine() : BaseDir(GetInstallDir()) {}

TLanguageEngine::~TLanguageEngine() = default;

void TLanguageEngine::LoadLanguageList() {
    const TIniValues files =
        TIniFile::Load(InBaseDir(BaseDir, LangSettingsName)).ReadSectionValues("Languages");
    LangList.clear();
    // A file listed more than once is read once per rebuild.
    std::map<std::string, TLang> read;
    for (const auto& entry : files) {
        LangList.emplace_back();
        const std::string path = InBaseDir(BaseDir, entry.second);
        auto known = read.find(path);
        if (known == read.end()) {
            TIniFile file = TIniFile::Load(path);
            TLang lang;
            lang.ID = StrToIntDef(file.ReadLast("LangOptions", "LanguageID").value_or(""), 0);
            lang.Name = file.ReadLast("LangOptions", "LanguageName").value_or("");
            lang.FileName = path;
            known = read.emplace(path, std::move(lang)).first;
        }
        LangList.back() = known->second;
    }
}

TLang TLanguageEngine::FindLanguage(std::int32_t id) const {
    for (const TLang& lang : LangList)
        if (lang.ID == id)
            return lang;
    return TLang();
}

void TLanguageEngine::SetLanguage(std::int32_t id) {
    LoadLanguageList();
    const TLang lang = FindLanguage(id);
    ApplyMessages(TIniFile::Load(lang.FileName).ReadSectionValues("Messages"));
    CurrentLangID = id;

    TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenOrCreate);
    // A value that vanished since start-up (its file was removed) is stored
    // again rather than reported as unreadable, which would lose the choice.
    if (key.IsOpen() && !key.ValueExists(DefaultLangIDName))
        key.WriteInteger(DefaultLangIDName, id);
    else if (key.ReadInteger(DefaultLangIDName) != id)
        key.WriteInteger(DefaultLangIDName, id);
}

void TLanguageEngine::LoadDefaultLanguage() {
    std::int32_t id;
    {
        TSettingsKey key(UserStorePath(), TSettingsKey::TMode::OpenOrCreate);
        if (!key.ValueExists(DefaultLangIDName))
            key.WriteInteger(DefaultLangIDName, 1);
        id = key.ReadInteger(DefaultLangIDName);
        if (FindLanguage(id).ID == 0) {
            key.WriteInteger(DefaultLangIDName, 1);
            id = 1;
        }
    }
    SetLanguage(id);
}

void TLanguageEngine::ApplyMessages(const TIniValues& values) {
    for (int i = 0; i < msgCount; ++i) {
        const TMessageEntry& entry = MessageEntries[i];
        std::string text = FindFirstValue(values, entry.Key).value_or("");
        if (entry.JoinedKey)
            text += JoinSeparator + FindFirstValue(values, entry.JoinedKey).value_or("");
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
