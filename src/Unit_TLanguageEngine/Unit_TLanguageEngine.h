#pragma once
// Knows the installed interface languages, applies one to the message table
// and remembers the choice in the settings store.

#include "Unit_SysUtils/Unit_SysUtils.h"
#include "Unit_TLanguageEngine/Unit_IniFiles.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TLanguageEngine {
  public:
    TLanguageEngine(); // Create
    virtual ~TLanguageEngine();

    // Rebuilds LangList from LangSettings.ini in BaseDir and the files it lists.
    void LoadLanguageList();
    // The first language with that ID, or an empty TLang.
    TLang FindLanguage(std::int32_t id) const;
    // Re-reads the list, applies the language's [Messages] and stores id as
    // DefaultLangID when it differs from the stored one.
    void SetLanguage(std::int32_t id);
    // Applies the stored DefaultLangID, storing 1 first when it is missing or
    // names no installed language.
    void LoadDefaultLanguage();
    // Every message-table entry := its key's first value, or empty; every
    // added entry := its key's first value, or its built-in text.
    void ApplyMessages(const TIniValues& values);

    TLangList LangList;
    std::string BaseDir;
    std::int32_t CurrentLangID = 0;
};

// The program's single engine; exists between unit start and unit stop.
extern TLanguageEngine* LanguageEngine;

// Unit start: create LanguageEngine, LoadLanguageList, LoadDefaultLanguage.
// Raises what they raise (after stopping the unit again).
void Unit_TLanguageEngine_Start();
void Unit_TLanguageEngine_Stop();
