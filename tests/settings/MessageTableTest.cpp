#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"
#include "Unit_TLanguageEngine/Unit_TLanguageEngine.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The designed texts the program shows before a language file is read
// (the other designed entries start empty).
struct TBuiltIn {
    TMessage Message;
    std::string Text;
};
const TBuiltIn BuiltInTexts[] = {
    {msgGo, "Go!"},
    {msgStop, "Stop process!"},
    {msgWords1, "There are "},
    {msgWords2, " words in list"},
    {msgAboutTitle, "About..."},
    {msgWarning, "Warning!"},
    {msgPrintPrompt, "Are you really print the list of words?"},
};

class MessageTableTest : public ::testing::Test {
  protected:
    TSandbox Sandbox; // the engine reads the settings store when created

    void TearDown() override { Unit_ConstsAndStrings_Stop(); }
};

// Where each entry stands is checked where the table is written; its keys
// are checked against the shipped language files.
TEST_F(MessageTableTest, UnitStartGivesTheDesignedBuiltInTexts) {
    Unit_ConstsAndStrings_Start();
    for (int m = 0; m < msgCount; ++m) {
        const auto* builtIn = std::find_if(std::begin(BuiltInTexts), std::end(BuiltInTexts),
                                           [m](const TBuiltIn& b) { return b.Message == m; });
        EXPECT_EQ(Msg(TMessage(m)), builtIn == std::end(BuiltInTexts) ? "" : builtIn->Text)
            << MessageEntries[m].Key;
    }
}

TEST_F(MessageTableTest, UnitStopClearsEveryEntry) {
    Unit_ConstsAndStrings_Start();
    Unit_ConstsAndStrings_Stop();
    for (int m = 0; m < msgCount; ++m) {
        EXPECT_EQ(Msg(TMessage(m)), "") << MessageEntries[m].Key;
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
    for (int m = 0; m < msgCount; ++m) {
        std::string want;
        switch (m) {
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
        EXPECT_EQ(Msg(TMessage(m)), want) << MessageEntries[m].Key;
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
