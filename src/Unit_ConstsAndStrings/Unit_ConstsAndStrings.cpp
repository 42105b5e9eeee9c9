/*
 * Pairs each interface message with its language-file key and built-in text, and holds the current
 * texts in two parallel string tables. The constant entry tables are checked against their enums
 * at compile time, so one index serves both an entry and its current text. The start routine
 * copies the built-in texts into the string tables, which Msg then reads by reference, and the
 * stop routine empties them again. Texts from a language file have to be put in after the start
 * routine, since it overwrites whatever the tables hold.
 */
#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"

// Listed in TMessage order, each row tagged with its message (checked below).
constexpr TMessageEntry MessageEntries[msgCount] = {
    {msgGo, "Go", "Go!"},
    {msgStop, "Stop", "Stop process!"},
    {msgWords1, "Words1", "There are "},
    {msgWords2, "Words2", " words in list"},
    {msgAboutTitle, "AboutTitle", "About..."},
    {msgWarning, "Warning", "Warning!"},
    {msgPrintPrompt, "PrintPrompt", "Are you really print the list of words?"},
    {msgWordInputCaption, "WordInputCaption", nullptr},
    {msgDicCaption, "DicCaption", nullptr},
    {msgSaveListCaption, "SaveListCaption", nullptr},
    {msgPrintListCaption, "PrintListCaption", nullptr},
    {msgExitCaption, "ExitCaption", nullptr},
    {msgHelpCaption, "HelpCaption", nullptr},
    {msgAboutCaption, "AboutCaption", nullptr},
    {msgFileMenuCaption, "FileMenuCaption", nullptr},
    {msgViewMenuCaption, "ViewMenuCaption", nullptr},
    {msgHelpMenuCaption, "HelpMenuCaption", nullptr},
    {msgLanguages, "Languages", nullptr},
    {msgCopyItemCaption, "CopyItemCaption", nullptr},
    {msgOtherNameForDicFile, "OtherNameForDicFile1", nullptr, "OtherNameForDicFile2"},
};

// Static storage makes these strings empty until the start routine runs, so Msg called earlier
// returns an empty text.
std::string MessageTable[msgCount];

// Listed in TAddedMessage order, each row tagged with its message.
constexpr TMessageEntry AddedMessageEntries[amsgCount] = {
    {amsgFindWordsCaption, "FindWordsCaption", "Find words in this word"},
    {amsgSearchOptionsCaption, "SearchOptionsCaption", "Search &options"},
    {amsgBlanksCaption, "BlanksCaption", "Blank tiles:"},
    {amsgMinLettersCaption, "MinLettersCaption", "Min. letters:"},
    {amsgMaxLettersCaption, "MaxLettersCaption", "Max. letters:"},
    {amsgExactCaption, "ExactCaption", "Use every letter"},
    {amsgUniqueCaption, "UniqueCaption", "Each word once"},
    {amsgPatternCaption, "PatternCaption", "Pattern:"},
    {amsgPatternHint, "PatternHint",
     "? one letter   * any letters   [a-z] one of them   [!a-z] none of them"},
    {amsgLettersCaption, "LettersCaption", "Letters:"},
    {amsgBytesChoice, "BytesChoice", "Bytes"},
    {amsgCharsChoice, "CharsChoice", "Characters (UTF-8)"},
    {amsgIgnoreCaseCaption, "IgnoreCaseCaption", "Ignore case"},
    {amsgPhrasesCaption, "PhrasesCaption", "Phrases of up to"},
    {amsgPhraseWordsCaption, "PhraseWordsCaption", "words"},
    {amsgWordColumn, "WordColumn", "Word"},
    {amsgPhraseColumn, "PhraseColumn", "Phrase"},
    {amsgLettersColumn, "LettersColumn", "Letters"},
    {amsgScoreColumn, "ScoreColumn", "Score"},
    {amsgAlphabetsLeftOut, "AlphabetsLeftOut", "Alphabet files left out:"},
    {amsgDictionariesCaption, "DictionariesCaption", "&Dictionaries"},
    {amsgShippedDictionariesCaption, "ShippedDictionariesCaption", "Shipped with the program"},
    {amsgWordListsCaption, "WordListsCaption", "Word lists of the system"},
    {amsgRecentDictionariesCaption, "RecentDictionariesCaption", "Last chosen"},
    {amsgResultsName, "ResultsName", "Words found"},
    {amsgTextFilesFilter, "TextFilesFilter", "Text TXT (*.txt)"},
    {amsgAnyFileFilter, "AnyFileFilter", "Any File(*.*)"},
    {amsgDictionaryIsFolder, "DictionaryIsFolder", "The dictionary must be a file, not a folder:"},
    {amsgPhrases1, "Phrases1", "There are"},
    {amsgPhrases2, "Phrases2", "phrases in list"},
    {amsgNotUtf8Hint, "NotUtf8Hint",
     "This dictionary is not UTF-8: words in other encodings may be missed."},
    {amsgSortOption, "SortOption", "Order of the list"},
    {amsgErrorOutOfRange, "ErrorOutOfRange", "\"%1\" takes a number from %2 to %3, not %4."},
    {amsgErrorMinAboveMax, "ErrorMinAboveMax", "\"%1\" is more than \"%2\"."},
    {amsgErrorNeedsAlphabet, "ErrorNeedsAlphabet", "\"%1\" needs a game alphabet as letters."},
    {amsgErrorNeedsPhrases, "ErrorNeedsPhrases", "\"%1\" needs \"%2\"."},
    {amsgErrorNotWithPhrases, "ErrorNotWithPhrases", "\"%1\" cannot be used with \"%2\"."},
    {amsgErrorWordNotInAlphabet, "ErrorWordNotInAlphabet",
     "The word has letters that are no tiles of %1."},
    {amsgErrorPatternNotInAlphabet, "ErrorPatternNotInAlphabet",
     "The pattern's letters %1 are no tiles of %2."},
    {amsgErrorPatternRangeNotInAlphabet, "ErrorPatternRangeNotInAlphabet",
     "The pattern's letter %1 is no tile of %2."},
    {amsgErrorPatternBackslashAtEnd, "ErrorPatternBackslashAtEnd",
     "The pattern ends in a backslash."},
    {amsgErrorPatternUnclosedSet, "ErrorPatternUnclosedSet", "The pattern has a [ without its ]."},
    {amsgMeaningItem, "MeaningItem", "What does it mean?"},
    {amsgMeaningsCaption, "MeaningsCaption", "Meanings"},
    {amsgMeaningsOpening, "MeaningsOpening", "Opening the dictionaries..."},
    {amsgNoMeaning, "NoMeaning", "No meaning found for"},
};

// Kept apart from MessageTable because both enums count from 0: msgGo and amsgFindWordsCaption are
// both index 0, and the enum type passed to Msg picks the table.
std::string AddedMessageTable[amsgCount];

namespace {

// Each entry stands at the place its tag names, so a key cannot drift to
// another message.
template <int N> constexpr bool TaggedInPlace(const TMessageEntry (&entries)[N]) {
    // Had the msgStop row been left out, msgWords1 (2) would stand at index 1 and the check would
    // fail there. A row missing at the end is caught too: the array keeps its full size, and the
    // zero-filled last row has Id 0.
    for (int i = 0; i < N; ++i) {
        if (entries[i].Id != i) {
            return false;
        }
    }
    return true;
}
// A new message therefore needs its enum value and its row at the same position, or the build
// stops here. The keys and texts themselves are not compared.
static_assert(TaggedInPlace(MessageEntries));
static_assert(TaggedInPlace(AddedMessageEntries));

} // namespace

// Indexed by TSingularMessage. These rows carry no tag, so their order must be kept in step with
// the enum by hand.
const char* const SingularMessageKeys[smsgCount] = {"Words1One", "Words2One", "Phrases1One",
                                                    "Phrases2One"};

// Running it again puts the built-in texts back over any loaded since.
void Unit_ConstsAndStrings_Start() {
    for (int i = 0; i < msgCount; ++i) {
        const char* builtIn = MessageEntries[i].BuiltIn;
        // A null pointer must not be assigned to a std::string, so an entry without built-in text
        // becomes empty: msgGo gets "Go!", msgWordInputCaption gets "".
        MessageTable[i] = builtIn ? builtIn : "";
    }
    for (int i = 0; i < amsgCount; ++i) {
        // No null check here: each added entry must have a built-in text, which the compile-time
        // check of the tags does not cover.
        AddedMessageTable[i] = AddedMessageEntries[i].BuiltIn;
    }
}

// The string objects outlive this call, so a reference obtained from Msg stays valid but reads as
// empty; a pointer taken from its c_str() does not survive.
void Unit_ConstsAndStrings_Stop() {
    for (std::string& text : MessageTable) {
        text.clear();
        // clear() keeps the allocated buffer, so this asks for the memory to be given back as
        // well.
        text.shrink_to_fit();
    }
    for (std::string& text : AddedMessageTable) {
        text.clear();
        text.shrink_to_fit();
    }
}
