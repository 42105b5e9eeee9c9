#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_SysUtils/Unit_SettingsStore.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"

#include "support/Sandbox.h"
#include "support/SkipIfRoot.h"

#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

bool operator==(const TLang& a, const TLang& b) {
    return a.ID == b.ID && a.Name == b.Name && a.FileName == b.FileName;
}
void PrintTo(const TLang& l, std::ostream* os) {
    *os << "(" << l.ID << ", \"" << l.Name << "\", \"" << l.FileName << "\")";
}

namespace {

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        Unit_ConstsAndStrings_Start();
        Install = (Sandbox.Root / "install").string();
        fs::create_directories(Install);
        SetStore("\"InstallDir\"=\"" + Install + "\"\n");
    }
    void TearDown() override { Unit_ConstsAndStrings_Stop(); }

    void SetStore(const std::string& lines) {
        WriteFileBytes(Sandbox.UserStore(), TSandbox::Store(lines));
    }
    void WriteInstall(const std::string& name, const std::string& text) {
        WriteFileBytes(fs::path(Install) / name, text);
    }
    static std::string LangFile(const std::string& id, const std::string& name,
                                const std::string& messages) {
        return "[LangOptions]\nLanguageID=" + id + "\nLanguageName=" + name + "\n[Messages]\n" +
               messages;
    }
    // English (1) and Deutsch (7), listed in that order.
    void InstallTwo() {
        WriteInstall("LangSettings.ini", "[Languages]\nen=en.lng\nde=de.lng\n");
        WriteInstall("en.lng", LangFile("1", "English", "Go=Go!\nWords1 = There are \n"));
        WriteInstall("de.lng", LangFile("7", "Deutsch", "Go=Los!\nWords1=Es gibt\n"));
    }
    std::string InInstall(const std::string& name) const { return Install + "/" + name; }
    std::string StoreText() const { return ReadFileBytes(Sandbox.UserStore()); }
    std::int32_t StoredLangID() const {
        return TSettingsKey(Sandbox.UserStore().string(), TSettingsKey::TMode::OpenExisting)
            .ReadInteger("DefaultLangID");
    }

    TSandbox Sandbox;
    std::string Install;
};

TEST_F(Engine, CreateReadsTheInstallationFolderOnly) {
    TLanguageEngine engine;
    EXPECT_EQ(engine.BaseDir, Install);
    EXPECT_TRUE(engine.LangList.empty());
    EXPECT_EQ(engine.CurrentLangID, 0);
    EXPECT_EQ(StoreText(), TSandbox::Store("\"InstallDir\"=\"" + Install + "\"\n"));
}

TEST_F(Engine, ListFollowsLangSettingsOrder) {
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadLanguageList();
    EXPECT_EQ(engine.LangList, (TLangList{{1, "English", InInstall("en.lng")},
                                          {7, "Deutsch", InInstall("de.lng")}}));
}

TEST_F(Engine, ListEntriesFromOddFiles) {
    WriteInstall("LangSettings.ini", "[Languages]\n"
                                     "a=missing.lng\n"
                                     "no equals sign\n"
                                     "b=dup.lng\n"
                                     "c=hex.lng\n"
                                     "d=bad.lng\n"
                                     "e=folder.lng\n"
                                     "f=dup.lng\n"
                                     "=sub/empty key.lng\n");
    WriteInstall("dup.lng", "[LangOptions]\nLanguageID=2\nLanguageID=3\nLanguageName=A\n"
                            "languagename=B\n");
    WriteInstall("hex.lng", "[LangOptions]\nLanguageID=$19\nLanguageName=Hex\n");
    WriteInstall("bad.lng", "[LangOptions]\nLanguageID=seven\n");
    fs::create_directories(fs::path(Install) / "folder.lng");
    WriteInstall("sub/empty key.lng", "[langoptions]\nlanguageid=-4\nlanguagename=Sub\n");
    TLanguageEngine engine;
    engine.LoadLanguageList();
    EXPECT_EQ(engine.LangList, (TLangList{
                                   {0, "", InInstall("missing.lng")},
                                   {3, "B", InInstall("dup.lng")}, // the last occurrence counts
                                   {25, "Hex", InInstall("hex.lng")},
                                   {0, "", InInstall("bad.lng")},
                                   {0, "", InInstall("folder.lng")},
                                   {3, "B", InInstall("dup.lng")},
                                   {-4, "Sub", InInstall("sub/empty key.lng")},
                               }));
}

TEST_F(Engine, NoLangSettingsGivesAnEmptyList) {
    TLanguageEngine engine;
    engine.LangList = {{1, "stale", "x"}};
    engine.LoadLanguageList();
    EXPECT_TRUE(engine.LangList.empty());
}

TEST_F(Engine, SeparatorAtTheEndOfInstallDirIsNotStripped) {
    SetStore("\"InstallDir\"=\"" + Install + "/\"\n");
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadLanguageList();
    ASSERT_EQ(engine.LangList.size(), 2u);
    EXPECT_EQ(engine.LangList[0], (TLang{1, "English", Install + "//en.lng"}));
}

TEST_F(Engine, EmptyInstallDirLooksInTheRootFolder) {
    SetStore("\"InstallDir\"=\"\"\n");
    TLanguageEngine engine;
    EXPECT_EQ(engine.BaseDir, "");
    engine.LoadLanguageList(); // reads /LangSettings.ini, which a test machine does not have
    EXPECT_TRUE(engine.LangList.empty());
}

TEST_F(Engine, NoInstallDirInAnyStoreLooksBesideTheProgram) {
    fs::remove(Sandbox.UserStore());
    TLanguageEngine engine;
    EXPECT_EQ(engine.BaseDir, ProgramFolder());
    EXPECT_FALSE(engine.BaseDir.empty());
}

TEST_F(Engine, FindLanguageTakesTheFirstMatchOrAnEmptyLang) {
    TLanguageEngine engine;
    engine.LangList = {{1, "One", "/1"}, {7, "First seven", "/7a"}, {7, "Second seven", "/7b"}};
    EXPECT_EQ(engine.FindLanguage(7), (TLang{7, "First seven", "/7a"}));
    EXPECT_EQ(engine.FindLanguage(5), TLang());
}

TEST_F(Engine, SetLanguageAppliesTheFileAndStoresTheID) {
    InstallTwo();
    SetStore("\"InstallDir\"=\"" + Install + "\"\n\"DefaultLangID\"=dword:00000001\n");
    TLanguageEngine engine;
    engine.SetLanguage(7);
    EXPECT_EQ(engine.CurrentLangID, 7);
    EXPECT_EQ(Msg(msgGo), "Los!");
    EXPECT_EQ(Msg(msgWords1), "Es gibt");
    EXPECT_EQ(Msg(msgStop), "") << "a key the file lacks empties its entry";
    EXPECT_EQ(StoreText(), TSandbox::Store("\"InstallDir\"=\"" + Install +
                                           "\"\n\"DefaultLangID\"=dword:00000007\n"));
    EXPECT_EQ(engine.LangList.size(), 2u) << "the list is re-read";
}

TEST_F(Engine, SwitchingToTheCurrentLanguageRereadsFilesButWritesNothing) {
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadLanguageList();
    engine.LoadDefaultLanguage();
    EXPECT_EQ(Msg(msgWords1), "There are") << "blanks around the equals sign are stripped";
    struct stat before;
    ASSERT_EQ(::stat(Sandbox.UserStore().c_str(), &before), 0);

    WriteInstall("en.lng", LangFile("1", "English (UK)", "Go=Off you go!\n"));
    WriteInstall("LangSettings.ini", "[Languages]\nen=en.lng\nde=de.lng\nfr=fr.lng\n");
    engine.SetLanguage(1);
    EXPECT_EQ(Msg(msgGo), "Off you go!");
    EXPECT_EQ(engine.LangList, (TLangList{{1, "English (UK)", InInstall("en.lng")},
                                          {7, "Deutsch", InInstall("de.lng")},
                                          {0, "", InInstall("fr.lng")}}));
    struct stat after;
    ASSERT_EQ(::stat(Sandbox.UserStore().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the store was rewritten";
}

TEST_F(Engine, SetLanguageWithoutSuchLanguageEmptiesTheTableAndStillStores) {
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadDefaultLanguage();
    engine.SetLanguage(42);
    EXPECT_EQ(engine.CurrentLangID, 42);
    for (int i = 0; i < msgCount; ++i)
        EXPECT_EQ(MessageTable[i], i == msgOtherNameForDicFile ? "\r" : "")
            << MessageEntries[i].Key;
    EXPECT_EQ(StoredLangID(), 42);
}

TEST_F(Engine, SetLanguageStoresTheIDAgainWhenTheStoreVanished) {
    InstallTwo();
    TLanguageEngine engine;
    fs::remove(Sandbox.UserStore());
    engine.SetLanguage(7);
    EXPECT_EQ(StoredLangID(), 7);
}

TEST_F(Engine, SetLanguageWithAnUnusableStoreAppliesTheLanguageThenRaises) {
    InstallTwo();
    TLanguageEngine engine;
    fs::remove(Sandbox.UserStore());
    fs::create_directories(Sandbox.UserStore()); // a folder where the file belongs
    try {
        engine.SetLanguage(7);
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(std::string(e.what()), "Failed to get data for 'DefaultLangID'");
    }
    EXPECT_EQ(Msg(msgGo), "Los!");
    EXPECT_EQ(engine.CurrentLangID, 7);
}

// What LoadDefaultLanguage makes of the stored DefaultLangID.
struct TDefaultCase {
    const char* Name;
    std::string StoredLine; // empty: no DefaultLangID
    std::int32_t WantApplied;
    std::string WantGo;
};
void PrintTo(const TDefaultCase& c, std::ostream* os) {
    *os << c.Name;
}

const TDefaultCase DefaultCases[] = {
    {"Missing", "", 1, "Go!"},
    {"Remembered", "\"DefaultLangID\"=dword:00000007\n", 7, "Los!"},
    {"NotInstalled", "\"DefaultLangID\"=dword:00000005\n", 1, "Go!"},
    {"Zero", "\"DefaultLangID\"=dword:00000000\n", 1, "Go!"},
    {"Unparsable", "\"DefaultLangID\"=dword:five\n", 1, "Go!"},
};

class EngineDefault : public Engine, public ::testing::WithParamInterface<TDefaultCase> {};

TEST_P(EngineDefault, LoadDefaultLanguage) {
    InstallTwo();
    SetStore("\"InstallDir\"=\"" + Install + "\"\n" + GetParam().StoredLine);
    TLanguageEngine engine;
    engine.LoadLanguageList();
    engine.LoadDefaultLanguage();
    EXPECT_EQ(engine.CurrentLangID, GetParam().WantApplied);
    EXPECT_EQ(StoredLangID(), GetParam().WantApplied);
    EXPECT_EQ(Msg(msgGo), GetParam().WantGo);
    if (std::string(GetParam().Name) == "Unparsable") {
        EXPECT_NE(StoreText().find("\"DefaultLangID\"=dword:five\n"), std::string::npos)
            << "an unparsable line is never dropped";
    }
}

INSTANTIATE_TEST_SUITE_P(Stored, EngineDefault, ::testing::ValuesIn(DefaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Engine, FirstStartCreatesTheStoreWithDefaultLangIDOne) {
    fs::remove(Sandbox.UserStore());
    // An installation folder without languages, registered for everyone.
    WriteFileBytes(Sandbox.SystemStore(1), TSandbox::Store("\"InstallDir\"=\"" + Install + "\"\n"));
    TLanguageEngine engine;
    engine.LoadLanguageList();
    engine.LoadDefaultLanguage();
    EXPECT_EQ(engine.BaseDir, Install);
    EXPECT_EQ(engine.CurrentLangID, 1);
    EXPECT_EQ(StoreText(), TSandbox::Store("\"DefaultLangID\"=dword:00000001\n"));
    for (int i = 0; i < msgCount; ++i)
        EXPECT_EQ(MessageTable[i], i == msgOtherNameForDicFile ? "\r" : "")
            << MessageEntries[i].Key;
}

// Errors travel up unchanged, with what was done before them kept.
struct TErrorCase {
    const char* Name;
    // Spoils the sandbox whose installation folder is given.
    std::function<void(const TSandbox&, const std::string&)> Prepare;
    std::string WantError; // "<install>" stands for the installation folder
};
void PrintTo(const TErrorCase& c, std::ostream* os) {
    *os << c.Name;
}

const TErrorCase ErrorCases[] = {
    {"WrongTypeOfDefaultLangID",
     [](const TSandbox& s, const std::string& install) {
         WriteFileBytes(s.UserStore(), TSandbox::Store("\"InstallDir\"=\"" + install +
                                                       "\"\n\"DefaultLangID\"=\"7\"\n"));
     },
     "Invalid data type for 'DefaultLangID'"},
    {"WrongTypeOfInstallDir",
     [](const TSandbox& s, const std::string&) {
         WriteFileBytes(s.UserStore(), TSandbox::Store("\"InstallDir\"=dword:1\n"));
     },
     "Invalid data type for 'InstallDir'"},
    {"StoreCannotBeCreated",
     [](const TSandbox& s, const std::string& install) {
         fs::remove_all(s.Root / "config");
         WriteFileBytes(s.Root / "config", "not a folder");
         // The installation folder comes from the system store instead.
         WriteFileBytes(s.SystemStore(1), TSandbox::Store("\"InstallDir\"=\"" + install + "\"\n"));
     },
     "Failed to set data for 'DefaultLangID'"},
    {"HugeLanguageFile",
     [](const TSandbox&, const std::string& install) {
         WriteFileBytes(install + "/de.lng", std::string(MaxIniFileSize + 1, ';'));
     },
     "Cannot open file \"<install>/de.lng\". File too large"},
    {"HugeLangSettings",
     [](const TSandbox&, const std::string& install) {
         WriteFileBytes(install + "/LangSettings.ini",
                        "[Languages]\n" + std::string(MaxIniFileSize, ';'));
     },
     "Cannot open file \"<install>/LangSettings.ini\". File too large"},
};

class EngineErrors : public Engine, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(EngineErrors, UnitStartRaisesAndLeavesNoEngine) {
    InstallTwo();
    GetParam().Prepare(Sandbox, Install);
    std::string error;
    try {
        Unit_TLanguageEngine_Start();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    std::string want = GetParam().WantError;
    if (auto at = want.find("<install>"); at != std::string::npos)
        want.replace(at, 9, Install);
    EXPECT_EQ(error, want);
    EXPECT_EQ(LanguageEngine, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Start, EngineErrors, ::testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Engine, FailedSwitchKeepsTheTableAsItWas) {
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadDefaultLanguage();
    WriteInstall("de.lng", std::string(MaxIniFileSize + 1, ';'));
    EXPECT_THROW(engine.SetLanguage(1), EFOpenError);
    EXPECT_EQ(Msg(msgGo), "Go!");
    EXPECT_EQ(engine.CurrentLangID, 1);
    EXPECT_EQ(StoredLangID(), 1);
}

TEST_F(Engine, UnreadableLanguageFileRaises) {
    SKIP_IF_ROOT();
    InstallTwo();
    fs::permissions(fs::path(Install) / "de.lng", fs::perms::none);
    TLanguageEngine engine;
    try {
        engine.LoadLanguageList();
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + InInstall("de.lng") + "\". Permission denied");
    }
}

TEST_F(Engine, UnitStartAppliesTheRememberedLanguageAndStopDestroysTheEngine) {
    InstallTwo();
    SetStore("\"InstallDir\"=\"" + Install + "\"\n\"DefaultLangID\"=dword:00000007\n");
    Unit_TLanguageEngine_Start();
    ASSERT_NE(LanguageEngine, nullptr);
    EXPECT_EQ(LanguageEngine->CurrentLangID, 7);
    EXPECT_EQ(LanguageEngine->LangList.size(), 2u);
    EXPECT_EQ(Msg(msgGo), "Los!");
    Unit_TLanguageEngine_Stop();
    EXPECT_EQ(LanguageEngine, nullptr);
}

} // namespace
