/*
 * Runs the language engine against a sandboxed installation folder and settings stores, and checks
 * the list it builds, the message table it fills, the ID it stores and the notices it keeps. The
 * constructor finds the folder, LoadLanguageList reads LangSettings.ini and the files it names,
 * and LoadDefaultLanguage or SetLanguage applies one of them. The later tests go through
 * Unit_TLanguageEngine_Start, which does these steps together and publishes the global
 * LanguageEngine. They separate troubles that only produce a notice from those that stop the
 * start.
 */
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_SysUtils/Unit_SettingsStore.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"

#include "support/NamedCase.h"
#include "support/Sandbox.h"
#include "support/SkipIfRoot.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

// Compares all three fields, so a list check also covers the path an entry came from. It stands
// outside the unnamed namespace, as does PrintTo, so that lookup by argument type can find it from
// inside the test library.
bool operator==(const TLang& a, const TLang& b) {
    return a.ID == b.ID && a.Name == b.Name && a.FileName == b.FileName;
}
void PrintTo(const TLang& l, std::ostream* os) {
    *os << "(" << l.ID << ", \"" << l.Name << "\", \"" << l.FileName << "\")";
}

namespace {

class EngineTest : public ::testing::Test {
  protected:
    // The message unit is started before a test creates an engine, because applying a language
    // fills its table. The store registers the installation folder, so a plain TLanguageEngine
    // finds it without further setup.
    void SetUp() override {
        Unit_ConstsAndStrings_Start();
        Install = (Sandbox.Root / "install").string();
        fs::create_directories(Install);
        SetStore("\"InstallDir\"=\"" + Install + "\"\n");
    }
    void TearDown() override { Unit_ConstsAndStrings_Stop(); }

    // Replaces the whole user store. A test that adds a value must repeat the InstallDir line, or
    // the engine no longer finds the sandboxed folder there.
    void SetStore(const std::string& lines) {
        WriteFileBytes(Sandbox.UserStore(), TSandbox::Store(lines));
    }
    void WriteInstall(const std::string& name, const std::string& text) {
        WriteFileBytes(fs::path(Install) / name, text);
    }
    // The messages come last, so the lines passed in land under [Messages]; each must bring its
    // own line end.
    static std::string LangFile(const std::string& id, const std::string& name,
                                const std::string& messages) {
        return "[LangOptions]\nLanguageID=" + id + "\nLanguageName=" + name + "\n[Messages]\n" +
               messages;
    }
    // English (1) and Deutsch (7), listed in that order.
    void InstallTwo() {
        // Leaves the store alone, so it may run before or after SetStore. Both files lack most
        // message keys, Stop among them, which other tests use to see entries being emptied. The
        // blanks around Words1 in the English file are deliberate too.
        WriteInstall("LangSettings.ini", "[Languages]\nen=en.lng\nde=de.lng\n");
        WriteInstall("en.lng", LangFile("1", "English", "Go=Go!\nWords1 = There are \n"));
        WriteInstall("de.lng", LangFile("7", "Deutsch", "Go=Los!\nWords1=Es gibt\n"));
    }
    // Joins with a plain slash because FileName is compared as text, not as a path.
    std::string InInstall(const std::string& name) const { return Install + "/" + name; }
    std::string StoreText() const { return ReadFileBytes(Sandbox.UserStore()); }
    // Opens the user's store anew from disk, so it shows what was really saved and not what an
    // engine holds in memory.
    std::int32_t StoredLangID() const {
        return TSettingsKey(Sandbox.UserStore().string(), TSettingsKey::TMode::OpenExisting)
            .ReadInteger("DefaultLangID");
    }

    TSandbox Sandbox;
    std::string Install;
};

TEST_F(EngineTest, CreateReadsTheInstallationFolderOnly) {
    TLanguageEngine engine;
    EXPECT_EQ(engine.BaseDir, Install);
    EXPECT_TRUE(engine.LangList.empty());
    EXPECT_EQ(engine.CurrentLangID, 0);
    // Compared byte for byte: constructing an engine must neither add a DefaultLangID nor reformat
    // the store.
    EXPECT_EQ(StoreText(), TSandbox::Store("\"InstallDir\"=\"" + Install + "\"\n"));
}

TEST_F(EngineTest, ListFollowsLangSettingsOrder) {
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadLanguageList();
    EXPECT_EQ(engine.LangList, (TLangList{{1, "English", InInstall("en.lng")},
                                          {7, "Deutsch", InInstall("de.lng")}}));
}

TEST_F(EngineTest, ListEntriesFromOddFiles) {
    // Eight lines give seven entries. The line without an equals sign is no key and drops out,
    // while the last one has an empty key and still counts, because only the value names the file.
    // dup.lng is listed twice and appears twice.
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
    // The ID may be hex: $19 is 1 * 16 + 9 = 25, as expected below.
    WriteInstall("hex.lng", "[LangOptions]\nLanguageID=$19\nLanguageName=Hex\n");
    // An ID that is no number becomes 0 and the absent name becomes empty, yet the file keeps its
    // place in the list.
    WriteInstall("bad.lng", "[LangOptions]\nLanguageID=seven\n");
    // A folder in place of a language file counts as nothing to read, like a missing file, so it
    // is listed with ID 0 instead of raising an error.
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

TEST_F(EngineTest, NoLangSettingsGivesAnEmptyList) {
    TLanguageEngine engine;
    // Planted by hand to show that loading replaces the list, even when there is nothing to put in
    // it.
    engine.LangList = {{1, "stale", "x"}};
    engine.LoadLanguageList();
    EXPECT_TRUE(engine.LangList.empty());
}

TEST_F(EngineTest, SeparatorAtTheEndOfInstallDirIsNotStripped) {
    // The separator is added without looking at the end of BaseDir, so the entry's path holds two
    // slashes. FileName must keep them, as it is compared as text.
    SetStore("\"InstallDir\"=\"" + Install + "/\"\n");
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadLanguageList();
    ASSERT_EQ(engine.LangList.size(), 2u);
    EXPECT_EQ(engine.LangList[0], (TLang{1, "English", Install + "//en.lng"}));
}

TEST_F(EngineTest, EmptyInstallDirLooksInTheRootFolder) {
    // An InstallDir that is present but empty is used as it is. Only when no store has the value
    // does the engine turn to the program's folder, as the next test shows.
    SetStore("\"InstallDir\"=\"\"\n");
    TLanguageEngine engine;
    EXPECT_EQ(engine.BaseDir, "");
    engine.LoadLanguageList(); // reads /LangSettings.ini, which a test machine does not have
    EXPECT_TRUE(engine.LangList.empty());
}

TEST_F(EngineTest, NoInstallDirInAnyStoreLooksBesideTheProgram) {
    // SetUp registered the folder in the user's store, so that file has to go before the engine is
    // constructed.
    fs::remove(Sandbox.UserStore());
    TLanguageEngine engine;
    EXPECT_EQ(engine.BaseDir, ProgramFolder());
    EXPECT_FALSE(engine.BaseDir.empty());
}

TEST_F(EngineTest, FindLanguageTakesTheFirstMatchOrAnEmptyLang) {
    TLanguageEngine engine;
    // The list is filled by hand, so the search is tested without files. Two entries share ID 7 to
    // show that list order decides.
    engine.LangList = {{1, "One", "/1"}, {7, "First seven", "/7a"}, {7, "Second seven", "/7b"}};
    EXPECT_EQ(engine.FindLanguage(7), (TLang{7, "First seven", "/7a"}));
    // An unknown ID gives a default TLang and no error, so callers have to expect empty fields.
    EXPECT_EQ(engine.FindLanguage(5), TLang());
}

TEST_F(EngineTest, SetLanguageAppliesTheFileAndStoresTheID) {
    InstallTwo();
    SetStore("\"InstallDir\"=\"" + Install + "\"\n\"DefaultLangID\"=dword:00000001\n");
    TLanguageEngine engine;
    // Called without LoadLanguageList first: SetLanguage reads the list itself, which the size
    // check at the end confirms.
    engine.SetLanguage(7);
    EXPECT_EQ(engine.CurrentLangID, 7);
    EXPECT_EQ(Msg(msgGo), "Los!");
    EXPECT_EQ(Msg(msgWords1), "Es gibt");
    EXPECT_EQ(Msg(msgStop), "") << "a key the file lacks empties its entry";
    // Only the DefaultLangID line changes, from 1 to 7; InstallDir keeps its place and text.
    EXPECT_EQ(StoreText(), TSandbox::Store("\"InstallDir\"=\"" + Install +
                                           "\"\n\"DefaultLangID\"=dword:00000007\n"));
    EXPECT_EQ(engine.LangList.size(), 2u) << "the list is re-read";
}

TEST_F(EngineTest, SwitchingToTheCurrentLanguageRereadsFilesButWritesNothing) {
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadLanguageList();
    // The store has no DefaultLangID yet, so this call applies language 1 and saves it. The file's
    // state must therefore be taken after it, not before.
    engine.LoadDefaultLanguage();
    EXPECT_EQ(Msg(msgWords1), "There are") << "blanks around the equals sign are stripped";
    struct stat before;
    ASSERT_EQ(::stat(Sandbox.UserStore().c_str(), &before), 0);

    // Name, text and list all change on disk while the ID stays 1. A switch that returned early
    // for the current ID would miss these changes.
    WriteInstall("en.lng", LangFile("1", "English (UK)", "Go=Off you go!\n"));
    WriteInstall("LangSettings.ini", "[Languages]\nen=en.lng\nde=de.lng\nfr=fr.lng\n");
    engine.SetLanguage(1);
    EXPECT_EQ(Msg(msgGo), "Off you go!");
    EXPECT_EQ(engine.LangList, (TLangList{{1, "English (UK)", InInstall("en.lng")},
                                          {7, "Deutsch", InInstall("de.lng")},
                                          {0, "", InInstall("fr.lng")}}));
    struct stat after;
    ASSERT_EQ(::stat(Sandbox.UserStore().c_str(), &after), 0);
    // The inode number serves as the sign of a rewrite, since a new file renamed into place brings
    // its own.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the store was rewritten";
}

TEST_F(EngineTest, SetLanguageWithoutSuchLanguageEmptiesTheTableAndStillStores) {
    InstallTwo();
    TLanguageEngine engine;
    engine.LoadDefaultLanguage();
    engine.SetLanguage(42);
    // The requested ID becomes current and is stored even though no entry has it.
    EXPECT_EQ(engine.CurrentLangID, 42);
    for (int i = 0; i < msgCount; ++i) {
        // This entry is made of two texts with a separator between them, so when both are empty
        // the lone "\r" remains.
        EXPECT_EQ(MessageTable[i], i == msgOtherNameForDicFile ? "\r" : "")
            << MessageEntries[i].Key;
    }
    EXPECT_EQ(StoredLangID(), 42);
}

TEST_F(EngineTest, SetLanguageStoresTheIDAgainWhenTheStoreVanished) {
    InstallTwo();
    TLanguageEngine engine;
    // Removed only after construction, when BaseDir has already been read. The switch must then
    // create the store again rather than expect one.
    fs::remove(Sandbox.UserStore());
    engine.SetLanguage(7);
    EXPECT_EQ(StoredLangID(), 7);
}

TEST_F(EngineTest, SetLanguageWithAnUnusableStoreSwitchesThenTellsWhyItIsNotRemembered) {
    InstallTwo();
    TLanguageEngine engine;
    fs::remove(Sandbox.UserStore());
    fs::create_directories(Sandbox.UserStore()); // a folder where the file belongs
    // Must not raise: the switch is completed first, and the failure to save is kept as a notice
    // until TakeStoreNotice fetches it.
    engine.SetLanguage(7);
    EXPECT_EQ(Msg(msgGo), "Los!");
    EXPECT_EQ(engine.CurrentLangID, 7);
    EXPECT_EQ(engine.TakeStoreNotice(), "The language choice cannot be remembered. Cannot write "
                                        "file \"" +
                                            Sandbox.UserStore().string() + "\". Is a directory");
    EXPECT_EQ(engine.TakeStoreNotice(), "") << "told once";
}

// What LoadDefaultLanguage makes of the stored DefaultLangID.
struct TDefaultCase : TNamedCase {
    std::string StoredLine; // empty: no DefaultLangID
    // Expected both as the engine's current ID and as the stored one, since a fallback is written
    // back.
    std::int32_t WantApplied;
    std::string WantGo;
};
// A missing, zero or unparsable value, or an ID with no installed language, ends in language 1.
// The unparsable row is still of the dword kind; a quoted string instead is a type error and
// raises, as ErrorCases shows.
const TDefaultCase DefaultCases[] = {
    {"Missing", "", 1, "Go!"},
    {"Remembered", "\"DefaultLangID\"=dword:00000007\n", 7, "Los!"},
    {"NotInstalled", "\"DefaultLangID\"=dword:00000005\n", 1, "Go!"},
    {"Zero", "\"DefaultLangID\"=dword:00000000\n", 1, "Go!"},
    {"Unparsable", "\"DefaultLangID\"=dword:five\n", 1, "Go!"},
};

// EngineTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EngineDefaultTest : public EngineTest, public ::testing::WithParamInterface<TDefaultCase> {};

TEST_P(EngineDefaultTest, LoadDefaultLanguage) {
    InstallTwo();
    SetStore("\"InstallDir\"=\"" + Install + "\"\n" + GetParam().StoredLine);
    TLanguageEngine engine;
    engine.LoadLanguageList();
    engine.LoadDefaultLanguage();
    EXPECT_EQ(engine.CurrentLangID, GetParam().WantApplied);
    // In the NotInstalled row the stored 5 is replaced by 1, so the next start finds an ID that
    // exists.
    EXPECT_EQ(StoredLangID(), GetParam().WantApplied);
    EXPECT_EQ(Msg(msgGo), GetParam().WantGo);
    if (std::string(GetParam().Name) == "Unparsable") {
        // The new value is saved beside the bad line, not over it, so the store then holds both
        // while reading gives 1.
        EXPECT_NE(StoreText().find("\"DefaultLangID\"=dword:five\n"), std::string::npos)
            << "an unparsable line is never dropped";
    }
}

INSTANTIATE_TEST_SUITE_P(Stored, EngineDefaultTest, ::testing::ValuesIn(DefaultCases),
                         TCaseNames());

TEST_F(EngineTest, FirstStartCreatesTheStoreWithDefaultLangIDOne) {
    fs::remove(Sandbox.UserStore());
    // An installation folder without languages, registered for everyone.
    WriteFileBytes(Sandbox.SystemStore(1), TSandbox::Store("\"InstallDir\"=\"" + Install + "\"\n"));
    TLanguageEngine engine;
    engine.LoadLanguageList();
    engine.LoadDefaultLanguage();
    // The folder comes from the system store, but only the language is written to the user's store
    // below; InstallDir is not copied over.
    EXPECT_EQ(engine.BaseDir, Install);
    EXPECT_EQ(engine.CurrentLangID, 1);
    EXPECT_EQ(StoreText(), TSandbox::Store("\"DefaultLangID\"=dword:00000001\n"));
    for (int i = 0; i < msgCount; ++i) {
        // With no languages listed, ID 1 is applied as an absent language and empties the table.
        // The built-in English texts are for a file that exists but cannot be read.
        EXPECT_EQ(MessageTable[i], i == msgOtherNameForDicFile ? "\r" : "")
            << MessageEntries[i].Key;
    }
}

// Errors travel up unchanged, with what was done before them kept.
struct TErrorCase : TNamedCase {
    // Spoils the sandbox whose installation folder is given.
    std::function<void(const TSandbox&, const std::string&)> Prepare;
    std::string WantError; // "<install>" stands for the installation folder
};
// These stop the start, unlike a damaged language file, which is only left out. A DefaultLangID of
// the wrong type raises although an unparsable dword does not.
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
    {"HugeLangSettings",
     [](const TSandbox&, const std::string& install) {
         // The header adds 12 bytes to a body that already fills the limit, so the file is just
         // over it.
         WriteFileBytes(install + "/LangSettings.ini",
                        "[Languages]\n" + std::string(MaxIniFileSize, ';'));
     },
     "Cannot open file \"<install>/LangSettings.ini\". File too large"},
};

class EngineErrorsTest : public EngineTest, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(EngineErrorsTest, UnitStartRaisesAndLeavesNoEngine) {
    InstallTwo();
    // Runs after InstallTwo and SetUp, so whatever it writes replaces a working setup and is the
    // only thing wrong.
    GetParam().Prepare(Sandbox, Install);
    std::string error;
    try {
        Unit_TLanguageEngine_Start();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    std::string want = GetParam().WantError;
    if (auto at = want.find("<install>"); at != std::string::npos) {
        // 9 is the length of "<install>". The real folder is known only once the sandbox exists,
        // so the table cannot contain it.
        want.replace(at, 9, Install);
    }
    EXPECT_EQ(error, want);
    // The pointer must be null even when the constructor succeeded and a later step failed, as
    // with the wrong type of DefaultLangID.
    EXPECT_EQ(LanguageEngine, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Start, EngineErrorsTest, ::testing::ValuesIn(ErrorCases), TCaseNames());

// The ways a language file can be there and yet not be read.
struct TSpoilCase {
    const char* Name;
    std::function<void(const fs::path&)> Spoil;
    // Set where the case relies on file permissions, which root bypasses; the loops then skip it.
    bool RootDefeats;
    // The system's or reader's wording that must follow the file's path in the notice.
    const char* Reason;
};
// Each Spoil receives the path of a good language file and ruins it in place. ReadIniFileText
// gives empty text for a FIFO, but as a language file a FIFO counts as unreadable and is reported.
const TSpoilCase SpoilCases[] = {
    {"TooLarge", [](const fs::path& f) { WriteFileBytes(f, std::string(MaxIniFileSize + 1, ';')); },
     false, "File too large"},
    {"NotReadable", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, true,
     "Permission denied"},
    {"Fifo",
     [](const fs::path& f) {
         // mkfifo fails if the name is already taken, so the good file has to go first.
         fs::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
     },
     false, "Not a regular file"},
};

TEST_F(EngineTest, LanguageFileThatCannotBeReadIsLeftOutOfTheList) {
    for (const TSpoilCase& c : SpoilCases) {
        SCOPED_TRACE(c.Name);
        if (c.RootDefeats && ::geteuid() == 0) {
            continue; // permissions do not restrict root
        }
        // A FIFO left by a failed case would hold the writes up for good.
        fs::remove(fs::path(Install) / "de.lng");
        // The cases share one sandbox, so both files are removed and written anew before each is
        // spoiled.
        fs::remove(fs::path(Install) / "en.lng");
        InstallTwo();
        WriteInstall("LangSettings.ini", "[Languages]\nde=de.lng\nen=en.lng\nx=missing.lng\n");
        c.Spoil(fs::path(Install) / "de.lng");
        SetStore("\"InstallDir\"=\"" + Install + "\"\n\"DefaultLangID\"=dword:00000007\n");
        // Listed first and remembered, yet the program starts in the language it can read.
        Unit_TLanguageEngine_Start();
        ASSERT_NE(LanguageEngine, nullptr);
        // The unreadable file disappears from the list, while the missing one stays with ID 0:
        // absence is no error, failure to read is.
        EXPECT_EQ(LanguageEngine->LangList, (TLangList{{1, "English", InInstall("en.lng")},
                                                       {0, "", InInstall("missing.lng")}}));
        EXPECT_EQ(LanguageEngine->CurrentLangID, 1);
        EXPECT_EQ(Msg(msgGo), "Go!");
        // The user is told, and the choice waits for a start that can read it.
        EXPECT_EQ(LanguageEngine->TakeReadNotice(),
                  "Cannot open file \"" + InInstall("de.lng") + "\". " + c.Reason +
                      "\nThe language chosen last stays chosen for the next start");
        // The fallback to English is not saved. Writing 1 here would lose the user's choice over a
        // trouble that may pass.
        EXPECT_EQ(StoredLangID(), 7);
        // Stopped inside the loop, because the next round starts the unit again and expects a
        // fresh engine.
        Unit_TLanguageEngine_Stop();
        fs::remove(fs::path(Install) / "de.lng");
    }
}

// The language to apply is in a file that cannot be read, and others can:
// the window gets the built-in English texts rather than empty captions,
// and the user is told which file could not be read.
TEST_F(EngineTest, UnreadableLanguageGivesTheBuiltInEnglishAndSaysWhichFile) {
    for (const TSpoilCase& c : SpoilCases) {
        SCOPED_TRACE(c.Name);
        if (c.RootDefeats && ::geteuid() == 0) {
            continue; // permissions do not restrict root
        }
        // A FIFO left by a failed case would hold the writes up for good.
        fs::remove(fs::path(Install) / "de.lng");
        fs::remove(fs::path(Install) / "en.lng");
        InstallTwo();
        c.Spoil(fs::path(Install) / "en.lng");
        SetStore("\"InstallDir\"=\"" + Install + "\"\n\"DefaultLangID\"=dword:00000001\n");
        Unit_TLanguageEngine_Start();
        ASSERT_NE(LanguageEngine, nullptr);
        EXPECT_EQ(LanguageEngine->LangList, (TLangList{{7, "Deutsch", InInstall("de.lng")}}));
        // ID 1 stays current although the list no longer has it. Deutsch is readable but is not
        // taken in its place, unlike in the test above, where the unreadable language was 7 and
        // English could be read.
        EXPECT_EQ(LanguageEngine->CurrentLangID, 1);
        EXPECT_EQ(Msg(msgFileMenuCaption), "&File");
        // The entry joined from two texts must be built in the fallback as well, with the same
        // separator as when it is read from a file.
        EXPECT_EQ(Msg(msgOtherNameForDicFile), std::string("The dictionary file does not exist.") +
                                                   JoinSeparator + "Please choose another file.");
        EXPECT_EQ(Msg(amsgSearchOptionsCaption), "Search &options");
        const std::string notice = "Cannot open file \"" + InInstall("en.lng") + "\". " + c.Reason +
                                   "\nThe built-in English texts are shown";
        EXPECT_EQ(LanguageEngine->TakeReadNotice(), notice);
        EXPECT_EQ(LanguageEngine->TakeReadNotice(), "") << "told once";
        EXPECT_EQ(StoredLangID(), 1);
        // Switching to it again from the menu: the same, told again.
        LanguageEngine->SetLanguage(7);
        // The switch to 7 in between matters: de.lng has no file menu caption, so the entry was
        // emptied, and seeing "&File" again proves that the built-in texts were put back.
        LanguageEngine->SetLanguage(1);
        EXPECT_EQ(Msg(msgFileMenuCaption), "&File");
        // Taking the notice earlier cleared it, so an equal text here comes from the second
        // failure.
        EXPECT_EQ(LanguageEngine->TakeReadNotice(), notice);
        Unit_TLanguageEngine_Stop();
        fs::remove(fs::path(Install) / "en.lng");
    }
}

TEST_F(EngineTest, FileListedUnderManySpellingsIsOneLanguageReadOnce) {
    InstallTwo();
    fs::create_directories(fs::path(Install) / "sub");
    // The link's target is relative to the folder that holds the link, so it leads back to de.lng
    // in the installation folder. Files are matched by where a path ends up, not by its spelling.
    fs::create_symlink("../de.lng", fs::path(Install) / "sub/link.lng");
    WriteInstall("LangSettings.ini", "[Languages]\na=de.lng\nb=./de.lng\nc=sub/../de.lng\n"
                                     "d=sub/link.lng\ne=.//de.lng\nf=en.lng\n");
    TLanguageEngine engine;
    engine.LoadLanguageList();
    // Every spelling gives the entry read for the first: one read of the file.
    const TLang german{7, "Deutsch", InInstall("de.lng")};
    // Six lines still give six entries: repeats are not dropped, they reuse the first result,
    // including its FileName without "./" or "sub/".
    EXPECT_EQ(
        engine.LangList,
        (TLangList{german, german, german, german, german, {1, "English", InInstall("en.lng")}}));
}

TEST_F(EngineTest, UnitStartAppliesTheRememberedLanguageAndStopDestroysTheEngine) {
    InstallTwo();
    SetStore("\"InstallDir\"=\"" + Install + "\"\n\"DefaultLangID\"=dword:00000007\n");
    // Builds the list and applies the stored language in one call, so no separate loading is
    // needed here.
    Unit_TLanguageEngine_Start();
    ASSERT_NE(LanguageEngine, nullptr);
    EXPECT_EQ(LanguageEngine->CurrentLangID, 7);
    EXPECT_EQ(LanguageEngine->LangList.size(), 2u);
    EXPECT_EQ(Msg(msgGo), "Los!");
    Unit_TLanguageEngine_Stop();
    EXPECT_EQ(LanguageEngine, nullptr);
}

// Every state the user's settings file may be in, against what the start
// makes of it: the program starts, quietly or with a notice that names the
// file and the system's reason for not remembering the language; only a value
// it cannot make sense of stops it.
enum class TStart { Quietly, WithNotice, NotAtAll };

struct TStoreState {
    const char* Name;
    // Spoils the sandbox; the installation folder is registered in the first
    // system store, and the user's store does not exist yet.
    std::function<void(const TSandbox&, const std::string& install)> Prepare;
    TStart Want;
    // English is the fallback when the store gives no usable choice, so rows state a language only
    // where it differs.
    std::int32_t WantLanguage = 1;
    std::string Reason = {};    // the end of the notice, or the error
    bool RootDefeats = false;   // a permission that does not restrict root
    // The test sets the file size limit to 0 around the start, so a write fails with the system's
    // "File too large".
    bool FileSizeLimit = false; // every write fails as on a full disk
};
void PrintTo(const TStoreState& c, std::ostream* os) {
    *os << c.Name;
}

// Fits one-digit IDs only: seven zeros are put before the number to make the eight digits of a
// dword, so 7 gives 00000007.
std::string Chosen(std::int32_t id) {
    return TSandbox::Store("\"DefaultLangID\"=dword:0000000" + std::to_string(id) + "\n");
}

// Most rows turn on whether the start has to write. With a valid choice in the store nothing is
// saved, so a read-only file stays quiet; without one, language 1 must be saved and the failure
// becomes a notice.
const TStoreState StoreStates[] = {
    {"NoStoreYet", [](const TSandbox&, const std::string&) {}, TStart::Quietly},
    {"StoreHoldsTheChoice",
     [](const TSandbox& s, const std::string&) { WriteFileBytes(s.UserStore(), Chosen(7)); },
     TStart::Quietly, 7},
    {"ReadOnlyFileHoldingTheChoice",
     [](const TSandbox& s, const std::string&) {
         WriteFileBytes(s.UserStore(), Chosen(7));
         fs::permissions(s.UserStore(), fs::perms::owner_read);
     },
     TStart::Quietly, 7},
    {"InstallDirInAReadOnlyStore",
     [](const TSandbox& s, const std::string& install) {
         // The system store points to a folder that does not exist, so the start succeeds only if
         // the user's InstallDir is preferred. The short form dword:7 must be read as 7 too.
         WriteFileBytes(s.SystemStore(1), TSandbox::Store("\"InstallDir\"=\"/nowhere\"\n"));
         WriteFileBytes(s.UserStore(), TSandbox::Store("\"InstallDir\"=\"" + install +
                                                       "\"\n\"DefaultLangID\"=dword:7\n"));
         fs::permissions(s.UserStore(), fs::perms::owner_read);
     },
     TStart::Quietly, 7},
    {"ReadOnlyFileWithoutTheChoice",
     [](const TSandbox& s, const std::string&) {
         // The store can be read but holds no values, so the start has to save language 1 and is
         // refused.
         WriteFileBytes(s.UserStore(), TSandbox::Store(""));
         fs::permissions(s.UserStore(), fs::perms::owner_read);
     },
     TStart::WithNotice, 1, "Permission denied", true},
    {"ReadOnlyFolder",
     [](const TSandbox& s, const std::string&) {
         fs::create_directories(s.UserStore().parent_path());
         // Without write permission on the folder, no store file can be created in it.
         fs::permissions(s.UserStore().parent_path(),
                         fs::perms::owner_read | fs::perms::owner_exec);
     },
     TStart::WithNotice, 1, "Permission denied", true},
    {"FullDisk", [](const TSandbox&, const std::string&) {}, TStart::WithNotice, 1,
     "File too large", false, true},
    {"OverTheSizeLimit",
     [](const TSandbox& s, const std::string&) {
         // The choice of 7 is in the file, but a store over the limit is not read, so the start
         // falls back to 1.
         WriteFileBytes(s.UserStore(), Chosen(7) + std::string(MaxStoreFileSize, ';'));
     },
     TStart::WithNotice, 1, "File too large"},
    {"FolderInItsPlace",
     [](const TSandbox& s, const std::string&) { fs::create_directories(s.UserStore()); },
     TStart::WithNotice, 1, "Is a directory"},
    {"FifoInItsPlace",
     [](const TSandbox& s, const std::string&) {
         // The parent folder may not exist yet, and mkfifo does not create it.
         fs::create_directories(s.UserStore().parent_path());
         ASSERT_EQ(::mkfifo(s.UserStore().c_str(), 0600), 0);
     },
     TStart::WithNotice, 1, "Not a regular file"},
    {"ConfigFolderIsAFile",
     [](const TSandbox& s, const std::string&) {
         // With a plain file where the folder should be, the store's path cannot be followed,
         // which the system reports as "Not a directory".
         fs::remove_all(s.Root / "config");
         WriteFileBytes(s.Root / "config", "x");
     },
     TStart::WithNotice, 1, "Not a directory"},
    {"HomeMissing",
     [](const TSandbox&, const std::string&) {
         ::unsetenv("HOME");
         ::unsetenv("XDG_CONFIG_HOME");
     },
     TStart::WithNotice, 1, "neither XDG_CONFIG_HOME nor HOME names a folder for the settings"},
    {"UnreadableAndNoInstallDirAnywhere",
     [](const TSandbox& s, const std::string&) {
         // With the system entry gone and the user's store unreadable, no InstallDir can be had,
         // so the engine uses the program's own folder.
         fs::remove(s.SystemStore(1));
         fs::create_directories(s.UserStore());
     },
     TStart::WithNotice, 1, "Is a directory"},
    {"InstallDirOfAnotherType",
     [](const TSandbox& s, const std::string&) {
         // A value of the wrong type is the one state in this table that stops the start.
         WriteFileBytes(s.UserStore(), TSandbox::Store("\"InstallDir\"=dword:1\n"));
     },
     TStart::NotAtAll, 0, "Invalid data type for 'InstallDir'"},
};

class StoreStatesAtStartTest : public EngineTest,
                               public ::testing::WithParamInterface<TStoreState> {};

TEST_P(StoreStatesAtStartTest, StartsWhereItCan) {
    const TStoreState& c = GetParam();
    if (c.RootDefeats && ::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not restrict root";
    }
    InstallTwo();
    // SetUp left a working user store. It is removed and the folder registered in the system store
    // instead, so each Prepare starts without a user store.
    fs::remove(Sandbox.UserStore());
    WriteFileBytes(Sandbox.SystemStore(1), TSandbox::Store("\"InstallDir\"=\"" + Install + "\"\n"));
    c.Prepare(Sandbox, Install);
    // Asked after Prepare, because the path depends on HOME and XDG_CONFIG_HOME, which one row
    // unsets.
    const std::string store = UserStorePath();

    std::string error;
    {
        // As under `ulimit -f 0`, where the program ignores SIGXFSZ.
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // engine can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.FileSizeLimit) {
            struct rlimit none = old;
            // Only the soft limit is lowered; the hard limit stays, so the old value can be
            // restored without privileges.
            none.rlim_cur = 0;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
        }
        // Caught here so that the limit and the signal handler are restored below even when the
        // start raises. Otherwise later writes of this process would fail as well.
        try {
            Unit_TLanguageEngine_Start();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    if (c.Want == TStart::NotAtAll) {
        EXPECT_EQ(error, c.Reason);
        EXPECT_EQ(LanguageEngine, nullptr);
        return;
    }
    ASSERT_EQ(error, "");
    ASSERT_NE(LanguageEngine, nullptr);
    EXPECT_EQ(LanguageEngine->CurrentLangID, c.WantLanguage);
    // The shipped languages beside the test, or the two of the test's own.
    const bool ownFolder = std::string(c.Name) == "UnreadableAndNoInstallDirAnywhere";
    if (ownFolder) {
        EXPECT_EQ(LanguageEngine->BaseDir, ProgramFolder());
    } else {
        EXPECT_EQ(Msg(msgGo), c.WantLanguage == 7 ? "Los!" : "Go!");
    }
    const std::string notice = LanguageEngine->TakeStoreNotice();
    if (c.Want == TStart::Quietly) {
        EXPECT_EQ(notice, "");
    } else {
        EXPECT_EQ(notice.rfind("The language choice cannot be remembered", 0), 0u) << notice;
        EXPECT_NE(notice.find(store), std::string::npos) << notice;
        // Compares the end of the notice with the reason. The minimum keeps substr within range:
        // if the notice is shorter than the reason, it is compared whole and the check fails
        // normally.
        EXPECT_EQ(notice.substr(notice.size() - std::min(notice.size(), c.Reason.size())),
                  c.Reason);
        if (!c.FileSizeLimit) {
            // A switch is done in full, and told again.
            const std::int32_t other = c.WantLanguage == 7 ? 1 : 7;
            // The store is still unusable, so the switch must take effect in memory and raise the
            // same notice again, although the first was already taken.
            LanguageEngine->SetLanguage(other);
            EXPECT_EQ(LanguageEngine->CurrentLangID, other);
            if (!ownFolder) {
                EXPECT_EQ(Msg(msgGo), other == 7 ? "Los!" : "Go!");
            }
            EXPECT_EQ(LanguageEngine->TakeStoreNotice(), notice);
        }
    }
    // Stops the engine before TearDown stops the message unit, the reverse of the order in which
    // they were started.
    Unit_TLanguageEngine_Stop();
}

// TStoreState has its own Name instead of deriving from TNamedCase, so the test names are made by
// a small function here.
INSTANTIATE_TEST_SUITE_P(Store, StoreStatesAtStartTest, ::testing::ValuesIn(StoreStates),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
