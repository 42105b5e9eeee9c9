/*
 * Checks the language files in LangDir against the message tables and against fixed lists of names
 * and texts. The fixture writes a settings store whose InstallDir is that folder, so that the
 * language engine, run in two of the tests, loads these same files. The other two read the files
 * directly as INI text and look at keys, options and alphabets. Only the first-start test calls
 * the global start functions, with Unit_ConstsAndStrings before the engine and the stops in
 * reverse order.
 */
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_Data/Unit_Alphabets.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"

#include "support/Sandbox.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

namespace {

const std::string LangDir = VORTELLO_LANG_DIR;

// An entry may have no JoinedKey, hence the null check. Repeats are kept, so a key listed twice in
// the tables would also be demanded twice of each file.
std::vector<std::string> AllKeys() {
    std::vector<std::string> keys;
    for (const TMessageEntry& e : MessageEntries) {
        keys.push_back(e.Key);
        if (e.JoinedKey) {
            keys.push_back(e.JoinedKey);
        }
    }
    for (const TMessageEntry& e : AddedMessageEntries) {
        keys.push_back(e.Key);
    }
    return keys;
}

class ShippedLanguagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFileBytes(Sandbox.UserStore(),
                       TSandbox::Store("\"InstallDir\"=\"" + LangDir + "\"\n"));
    }
    // Runs after every test, including those that never called Unit_ConstsAndStrings_Start, so the
    // stop function has to cope with that.
    void TearDown() override { Unit_ConstsAndStrings_Stop(); }
    // Built before SetUp and destroyed after TearDown, so the store's folder outlives the stop
    // call.
    TSandbox Sandbox;
};

TEST_F(ShippedLanguagesTest, ListedInOrderWithTheirOwnNames) {
    TLanguageEngine engine;
    engine.LoadLanguageList();
    EXPECT_EQ(engine.LangList.size(), 5u);
    std::vector<std::pair<std::int32_t, std::string>> got;
    for (const TLang& lang : engine.LangList) {
        got.emplace_back(lang.ID, lang.Name);
    }
    // The order counts and is not by ID: 12 comes before 10.
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::string>>{
                       {1, "English"},
                       {7, "Deutsch"},
                       {12, "Français"},
                       {10, "Español"},
                       {25, "Русский"},
                   }));
}

TEST_F(ShippedLanguagesTest, EveryFileDefinesEveryKeyOnceWithText) {
    const std::vector<std::string> keys = AllKeys();
    const TIniValues listed =
        TIniFile::Load(LangDir + "/LangSettings.ini").ReadSectionValues("Languages");
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(listed.empty());
    for (const auto& [unused, file] : listed) {
        SCOPED_TRACE(file);
        const std::string text = ReadIniFileText(LangDir + "/" + file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF")
            << "a byte-order mark would hide the first section";
        const TIniFile ini(text);
        const TIniValues messages = ini.ReadSectionValues("Messages");
        // A multiset, not a set, so that a key returned twice for a section makes the comparison
        // with the tables fail.
        std::multiset<std::string> present;
        std::multiset<std::string> optional; // the singular texts, where given
        for (const auto& [key, value] : messages) {
            const bool singular =
                std::find(std::begin(SingularMessageKeys), std::end(SingularMessageKeys), key) !=
                std::end(SingularMessageKeys);
            (singular ? optional : present).insert(key);
            EXPECT_FALSE(value.empty()) << key;
        }
        // Equality works both ways: a missing key fails, and so does one the tables don't know,
        // unless it is a singular key.
        EXPECT_EQ(present, std::multiset<std::string>(keys.begin(), keys.end()));
        for (const std::string& key : optional) {
            EXPECT_EQ(optional.count(key), 1u) << key;
        }
        // A missing ID, one that is not a number and a literal 0 all end as 0 and fail.
        EXPECT_NE(StrToIntDef(ini.ReadLast("LangOptions", "LanguageID").value_or(""), 0), 0);
        EXPECT_FALSE(ini.ReadLast("LangOptions", "LanguageName").value_or("").empty());
    }
}

// Each language proposes a dictionary the build makes (cmake/Dictionaries.cmake)
// and an alphabet that is shipped, by its name.
TEST_F(ShippedLanguagesTest, EachNamesItsDictionaryAndAlphabet) {
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> expected = {
        {"English.ini", {"Dict_eng.txt", "English"}}, {"German.ini", {"Dict_deu.txt", "Deutsch"}},
        {"French.ini", {"Dict_fra.txt", "Français"}}, {"Spanish.ini", {"Dict_spa.txt", "Español"}},
        {"Russian.ini", {"Dict_rus.txt", "Русский"}},
    };
    for (const auto& [file, names] : expected) {
        SCOPED_TRACE(file);
        const TIniFile ini = TIniFile::Load(LangDir + "/" + file);
        EXPECT_EQ(ini.ReadLast("LangOptions", "Dictionary"), names.first);
        EXPECT_EQ(ini.ReadLast("LangOptions", "Alphabet"), names.second);
        // The folder is passed with a closing slash, which LangDir itself is not given.
        EXPECT_EQ(FindAlphabet(LangDir + "/", names.second).Name, names.second);
    }
}

TEST_F(ShippedLanguagesTest, EnglishIsAppliedAtFirstStart) {
    Unit_ConstsAndStrings_Start();
    Unit_TLanguageEngine_Start();
    const std::pair<TMessage, std::string> want[] = {
        {msgGo, "Go!"},
        {msgStop, "Stop process!"},
        {msgWords1, "There are"},
        {msgWords2, "words in list"},
        {msgAboutTitle, "About..."},
        {msgWarning, "Warning!"},
        {msgPrintPrompt, "Do you really want to print the list of words?"},
        {msgWordInputCaption, "For your word:"},
        {msgDicCaption, "Choose Dictionary:"},
        {msgSaveListCaption, "Save list"},
        {msgPrintListCaption, "Print list"},
        {msgExitCaption, "Exit"},
        {msgHelpCaption, "Help"},
        {msgAboutCaption, "About program"},
        {msgFileMenuCaption, "&File"},
        {msgViewMenuCaption, "&View"},
        {msgHelpMenuCaption, "&Help"},
        {msgLanguages, "&Languages"},
        {msgCopyItemCaption, "Copy Item"},
        {msgOtherNameForDicFile,
         "The dictionary file does not exist.\rPlease choose another file."},
    };
    for (const auto& [message, text] : want) {
        // The message value doubles as the index into MessageEntries, so that table must keep the
        // order of TMessage. EXPECT rather than ASSERT lets a wrong text still reach the engine's
        // stop below.
        EXPECT_EQ(Msg(message), text) << MessageEntries[message].Key;
    }
    EXPECT_EQ(LanguageEngine->CurrentLangID, 1);
    Unit_TLanguageEngine_Stop();
}

} // namespace
