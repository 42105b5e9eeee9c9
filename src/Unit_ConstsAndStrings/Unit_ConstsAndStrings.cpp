#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"

// Listed in TMessage order; the test suite checks that each row sits at its
// enum position.
const TMessageEntry MessageEntries[msgCount] = {
    {"Go", "Go!"},
    {"Stop", "Stop process!"},
    {"Words1", "There are "},
    {"Words2", " words in list"},
    {"AboutTitle", "About..."},
    {"Warning", "Warning!"},
    {"PrintPrompt", "Are you really print the list of words?"},
    {"WordInputCaption", nullptr},
    {"DicCaption", nullptr},
    {"SaveListCaption", nullptr},
    {"PrintListCaption", nullptr},
    {"ExitCaption", nullptr},
    {"HelpCaption", nullptr},
    {"AboutCaption", nullptr},
    {"FileMenuCaption", nullptr},
    {"ViewMenuCaption", nullptr},
    {"HelpMenuCaption", nullptr},
    {"Languages", nullptr},
    {"CopyItemCaption", nullptr},
    {"OtherNameForDicFile1", nullptr, "OtherNameForDicFile2"},
};

std::string MessageTable[msgCount];

// Listed in TAddedMessage order.
const TMessageEntry AddedMessageEntries[amsgCount] = {
    {"FindWordsCaption", "Find words in this word"},
    {"SearchOptionsCaption", "Search &options"},
    {"BlanksCaption", "Blank tiles:"},
    {"MinLettersCaption", "Min. letters:"},
    {"MaxLettersCaption", "Max. letters:"},
    {"ExactCaption", "Use every letter"},
    {"UniqueCaption", "Each word once"},
    {"PatternCaption", "Pattern:"},
    {"PatternHint", "? one letter   * any letters   [a-z] one of them   [!a-z] none of them"},
    {"LettersCaption", "Letters:"},
    {"BytesChoice", "Bytes"},
    {"CharsChoice", "Characters (UTF-8)"},
    {"IgnoreCaseCaption", "Ignore case"},
    {"PhrasesCaption", "Phrases of up to"},
    {"PhraseWordsCaption", "words"},
    {"WordColumn", "Word"},
    {"PhraseColumn", "Phrase"},
    {"LettersColumn", "Letters"},
    {"ScoreColumn", "Score"},
    {"AlphabetsLeftOut", "Alphabet files left out:"},
    {"DictionariesCaption", "&Dictionaries"},
    {"ShippedDictionariesCaption", "Shipped with the program"},
    {"WordListsCaption", "Word lists of the system"},
    {"RecentDictionariesCaption", "Last chosen"},
    {"ResultsName", "Words found"},
    {"TextFilesFilter", "Text TXT (*.txt)"},
    {"AnyFileFilter", "Any File(*.*)"},
    {"DictionaryIsFolder", "The dictionary must be a file, not a folder:"},
    {"Phrases1", "There are"},
    {"Phrases2", "phrases in list"},
    {"NotUtf8Hint", "This dictionary is not UTF-8: words in other encodings may be missed."},
};

std::string AddedMessageTable[amsgCount];

const char* const SingularMessageKeys[smsgCount] = {"Words1One", "Words2One", "Phrases1One",
                                                    "Phrases2One"};

void Unit_ConstsAndStrings_Start() {
    for (int i = 0; i < msgCount; ++i) {
        const char* builtIn = MessageEntries[i].BuiltIn;
        MessageTable[i] = builtIn ? builtIn : "";
    }
    for (int i = 0; i < amsgCount; ++i) {
        AddedMessageTable[i] = AddedMessageEntries[i].BuiltIn;
    }
}

void Unit_ConstsAndStrings_Stop() {
    for (std::string& text : MessageTable) {
        text.clear();
        text.shrink_to_fit();
    }
    for (std::string& text : AddedMessageTable) {
        text.clear();
        text.shrink_to_fit();
    }
}
