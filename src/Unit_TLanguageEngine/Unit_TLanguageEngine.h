#pragma once
// Knows the installed interface languages, applies one to the message table
// and remembers the choice in the settings store.

#include "Unit_SysUtils.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// key=value lines of one INI section, in file order.
using TIniValues = std::vector<std::pair<std::string, std::string>>;

class TLanguageEngine {
public:
    TLanguageEngine(); // Create
    virtual ~TLanguageEngine();

    void LoadLanguageList();
    TLang FindLanguage(std::int32_t id) const;
    void SetLanguage(std::int32_t id);
    void LoadDefaultLanguage();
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
