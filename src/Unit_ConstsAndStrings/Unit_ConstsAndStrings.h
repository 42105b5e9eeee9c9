#pragma once
// The interface texts that change with the language, one entry per key of a
// language file's [Messages] section.

#include <string>

enum TMessage : int {
    msgGo,
    msgStop,
    msgWords1,
    msgWords2,
    msgAboutTitle,
    msgWarning,
    msgPrintPrompt,
    msgWordInputCaption,
    msgDicCaption,
    msgSaveListCaption,
    msgPrintListCaption,
    msgExitCaption,
    msgHelpCaption,
    msgAboutCaption,
    msgFileMenuCaption,
    msgViewMenuCaption,
    msgHelpMenuCaption,
    msgLanguages,
    msgCopyItemCaption,
    msgOtherNameForDicFile,
    msgCount
};

// One entry: the language-file key that fills it and its built-in text
// (nullptr when it starts empty). An entry filled from two keys has the
// second in JoinedKey; its text is Key's value, JoinSeparator, JoinedKey's.
struct TMessageEntry {
    int Id; // the entry's own TMessage or TAddedMessage: its place in its table
    const char* Key;
    const char* BuiltIn;
    const char* JoinedKey = nullptr;
};

// The byte between the two halves of a joined entry: a carriage return.
constexpr char JoinSeparator = '\r';

extern const TMessageEntry MessageEntries[msgCount];

// The current texts, indexed by TMessage. 8-bit, never converted.
extern std::string MessageTable[msgCount];

inline const std::string& Msg(TMessage m) {
    return MessageTable[m];
}

// Texts of what the window gained after its first languages were written.
// Language files written before a key existed cannot hold it, so a file
// without one of these keys shows its built-in English text, never an empty
// caption. Every entry has a built-in text.
enum TAddedMessage : int {
    amsgFindWordsCaption,
    amsgSearchOptionsCaption,
    amsgBlanksCaption,
    amsgMinLettersCaption,
    amsgMaxLettersCaption,
    amsgExactCaption,
    amsgUniqueCaption,
    amsgPatternCaption,
    amsgPatternHint,
    amsgLettersCaption,
    amsgBytesChoice,
    amsgCharsChoice,
    amsgIgnoreCaseCaption,
    amsgPhrasesCaption,
    amsgPhraseWordsCaption,
    amsgWordColumn,
    amsgPhraseColumn,
    amsgLettersColumn,
    amsgScoreColumn,
    amsgAlphabetsLeftOut,
    amsgDictionariesCaption,
    amsgShippedDictionariesCaption,
    amsgWordListsCaption,
    amsgRecentDictionariesCaption,
    amsgResultsName,
    amsgTextFilesFilter,
    amsgAnyFileFilter,
    amsgDictionaryIsFolder,
    amsgPhrases1,
    amsgPhrases2,
    amsgNotUtf8Hint,
    amsgSortOption,
    amsgErrorOutOfRange,
    amsgErrorMinAboveMax,
    amsgErrorNeedsAlphabet,
    amsgErrorNeedsPhrases,
    amsgErrorNotWithPhrases,
    amsgErrorWordNotInAlphabet,
    amsgErrorPatternNotInAlphabet,
    amsgErrorPatternRangeNotInAlphabet,
    amsgErrorPatternBackslashAtEnd,
    amsgErrorPatternUnclosedSet,
    amsgMeaningItem,
    amsgMeaningsCaption,
    amsgMeaningsOpening,
    amsgNoMeaning,
    amsgCount
};

extern const TMessageEntry AddedMessageEntries[amsgCount];
extern std::string AddedMessageTable[amsgCount];

inline const std::string& Msg(TAddedMessage m) {
    return AddedMessageTable[m];
}

// Keys a language file may give or leave out: the count line's halves for
// exactly one word or phrase. Where a file has none, the plural halves
// (Words1/Words2, Phrases1/Phrases2) stand, as they always did.
enum TSingularMessage : int {
    smsgWords1One,
    smsgWords2One,
    smsgPhrases1One,
    smsgPhrases2One,
    smsgCount
};
extern const char* const SingularMessageKeys[smsgCount];

// Unit start: every entry of both tables holds its built-in text. Unit
// stop: all cleared.
void Unit_ConstsAndStrings_Start();
void Unit_ConstsAndStrings_Stop();
