#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

struct TExpectedEntry {
    TMessage Message;
    const char* Key;
    const char* JoinedKey;
    std::string BuiltIn;
};

const TExpectedEntry Expected[] = {
    {msgGo, "Go", nullptr, "Go!"},
    {msgStop, "Stop", nullptr, "Stop process!"},
    {msgWords1, "Words1", nullptr, "There are "},
    {msgWords2, "Words2", nullptr, " words in list"},
    {msgAboutTitle, "AboutTitle", nullptr, "About..."},
    {msgWarning, "Warning", nullptr, "Warning!"},
    {msgPrintPrompt, "PrintPrompt", nullptr, "Are you really print the list of words?"},
    {msgWordInputCaption, "WordInputCaption", nullptr, ""},
    {msgDicCaption, "DicCaption", nullptr, ""},
    {msgSaveListCaption, "SaveListCaption", nullptr, ""},
    {msgPrintListCaption, "PrintListCaption", nullptr, ""},
    {msgExitCaption, "ExitCaption", nullptr, ""},
    {msgHelpCaption, "HelpCaption", nullptr, ""},
    {msgAboutCaption, "AboutCaption", nullptr, ""},
    {msgFileMenuCaption, "FileMenuCaption", nullptr, ""},
    {msgViewMenuCaption, "ViewMenuCaption", nullptr, ""},
    {msgHelpMenuCaption, "HelpMenuCaption", nullptr, ""},
    {msgLanguages, "Languages", nullptr, ""},
    {msgCopyItemCaption, "CopyItemCaption", nullptr, ""},
    {msgOtherNameForDicFile, "OtherNameForDicFile1", "OtherNameForDicFile2", ""},
};

std::string Str(const char* s) {
    return s ? s : "<none>";
}

class MessageTableTest : public ::testing::Test {
  protected:
    TSandbox Sandbox; // the engine reads the settings store when created

    void TearDown() override { Unit_ConstsAndStrings_Stop(); }
};

TEST_F(MessageTableTest, EveryEntryHasItsKeyAndBuiltInTextAndStartsWithIt) {
    ASSERT_EQ(std::size(Expected), static_cast<std::size_t>(msgCount));
    Unit_ConstsAndStrings_Start();
    for (const TExpectedEntry& e : Expected) {
        SCOPED_TRACE(e.Key);
        EXPECT_EQ(Str(MessageEntries[e.Message].Key), Str(e.Key));
        EXPECT_EQ(Str(MessageEntries[e.Message].JoinedKey), Str(e.JoinedKey));
        EXPECT_EQ(Msg(e.Message), e.BuiltIn);
    }
}

TEST_F(MessageTableTest, UnitStopClearsEveryEntry) {
    Unit_ConstsAndStrings_Start();
    Unit_ConstsAndStrings_Stop();
    for (const TExpectedEntry& e : Expected) {
        EXPECT_EQ(Msg(e.Message), "") << e.Key;
    }
}

TEST_F(MessageTableTest, ApplyMessagesFillsEveryEntryFromItsKeyAndEmptiesTheRest) {
    Unit_ConstsAndStrings_Start();
    TLanguageEngine engine;
    engine.ApplyMessages({
        {"Stop", "Halt"},
        {"words1", "There are"}, // keys ignore case
        {"Words2", "words in list"},
        {"Words2", "second one is ignored"}, // the first occurrence counts
        {"OtherNameForDicFile2", "Choose another one"},
        {"OtherNameForDicFile1", "No such file"},
        {"Unknown", "ignored"},
    });
    for (const TExpectedEntry& e : Expected) {
        std::string want;
        switch (e.Message) {
        case msgStop:
            want = "Halt";
            break;
        case msgWords1:
            want = "There are";
            break;
        case msgWords2:
            want = "words in list";
            break;
        case msgOtherNameForDicFile:
            want = "No such file\rChoose another one";
            break;
        default:
            break; // absent keys empty the entry; no built-in text comes back
        }
        EXPECT_EQ(Msg(e.Message), want) << e.Key;
    }
}

// Texts added after the first language files: a file without the key shows
// the built-in English text, one with the key its own text (even an empty
// one), and the designed entries still fall back to nothing.
TEST_F(MessageTableTest, AddedEntriesFallBackToTheirBuiltInTextOnly) {
    Unit_ConstsAndStrings_Start();
    for (int i = 0; i < amsgCount; ++i) {
        SCOPED_TRACE(AddedMessageEntries[i].Key);
        ASSERT_NE(AddedMessageEntries[i].BuiltIn, nullptr);
        EXPECT_NE(std::string(AddedMessageEntries[i].BuiltIn), "");
        EXPECT_EQ(Msg(static_cast<TAddedMessage>(i)), AddedMessageEntries[i].BuiltIn);
    }
    TLanguageEngine engine;
    engine.ApplyMessages({{"Go", "Los"}});
    EXPECT_EQ(Msg(msgGo), "Los");
    EXPECT_EQ(Msg(msgStop), "");
    EXPECT_EQ(Msg(amsgFindWordsCaption), "Find words in this word");

    engine.ApplyMessages({{"findwordscaption", "Wörter suchen"}, {"FindWordsCaption", "second"}});
    EXPECT_EQ(Msg(amsgFindWordsCaption), "Wörter suchen");
    engine.ApplyMessages({{"FindWordsCaption", ""}});
    EXPECT_EQ(Msg(amsgFindWordsCaption), "");

    Unit_ConstsAndStrings_Stop();
    for (const std::string& text : AddedMessageTable) {
        EXPECT_EQ(text, "");
    }
}

TEST_F(MessageTableTest, JoinedEntryKeepsTheSeparatorWhenBothHalvesAreMissing) {
    TLanguageEngine engine;
    engine.ApplyMessages({});
    EXPECT_EQ(Msg(msgOtherNameForDicFile), "\r");
    EXPECT_EQ(Msg(msgGo), "");
}

} // namespace
