#pragma once
// Knows the installed interface languages, applies one to the message table
// and remembers the choice in the settings store.

#include "Unit_Data/Unit_IniFiles.h"
#include "Unit_SysUtils/Unit_SysUtils.h"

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
    // DefaultLangID when it differs from the stored one. A store that cannot
    // take it does not stop the switch: StoreNotice says why instead. When no
    // language has that ID and a listed file could not be read (it may have
    // held it), the built-in English texts are applied, and ReadNotice names
    // the files.
    void SetLanguage(std::int32_t id);
    // Applies the stored DefaultLangID, storing 1 first when it is missing or
    // names no installed language. A stored ID that may lie in a file that
    // could not be read stays stored: language 1 is applied for this run,
    // and ReadNotice names the files.
    void LoadDefaultLanguage();
    // Every message-table entry := its key's first value, or empty; every
    // added entry := its key's first value, or its built-in text.
    void ApplyMessages(const TIniValues& values);
    // The text telling the user that the choice could not be remembered,
    // once: it is empty afterwards until another write fails.
    std::string TakeStoreNotice();
    // The text telling the user which language files could not be read and
    // what is shown instead, once: empty afterwards until it happens again.
    std::string TakeReadNotice();

    TLangList LangList;
    std::string BaseDir;
    std::int32_t CurrentLangID = 0;
    // Why the last choice could not be stored (file and reason); empty when
    // it was, or when the window has already told the user.
    std::string StoreNotice;
    // The listed language files that exist but could not be read, each as
    // "Cannot open file "<path>". <reason>", as of the last LoadLanguageList.
    std::vector<std::string> UnreadFiles;
    // Which files could not be read and what is shown instead; empty when
    // nothing was missed, or when the window has already told the user.
    std::string ReadNotice;

  private:
    // SetLanguage without storing the choice.
    void Apply(std::int32_t id);
    // UnreadFiles, one to a line.
    std::string UnreadText() const;
    // Stores id as DefaultLangID unless the store already holds it.
    void Remember(std::int32_t id);
};

// The English language file shipped with the program, as built in.
extern const char* const BuiltInEnglish;

// The program's single engine; exists between unit start and unit stop.
extern TLanguageEngine* LanguageEngine;

// Unit start: create LanguageEngine, LoadLanguageList, LoadDefaultLanguage.
// Raises what they raise (after stopping the unit again).
void Unit_TLanguageEngine_Start();
void Unit_TLanguageEngine_Stop();
