#pragma once
// The game alphabets of the installation folder: files read with the
// language files' INI rules and listed in LangSettings.ini's [Alphabets].

#include "search/words/Alphabet.h"

#include <string>
#include <vector>

// An alphabet file: [Alphabet] Name and FoldAccents, [Tiles] tile=value in
// order, [Folds] character=text. Raises EAlphabetError, its text naming the
// file and what is wrong, for a file that cannot be read or is malformed.
TAlphabetDefinition ReadAlphabetFile(const std::string& path);

struct TAlphabetList {
    std::vector<TAlphabetDefinition> Alphabets;
    // One text per alphabet file that was skipped, saying why.
    std::vector<std::string> Errors;
};

// The alphabets listed in dir's LangSettings.ini (dir ends in a separator),
// in their order; a file that cannot be read or is malformed is skipped.
// Raises EFOpenError when LangSettings.ini is there but cannot be read.
TAlphabetList ListAlphabets(const std::string& dir);

// The alphabet named nameOrFile: a path (it holds a separator or ends in
// .ini) is read as a file, else the listed alphabet of that name, compared
// without regard to case. Raises EAlphabetError when there is none, and
// when LangSettings.ini cannot be read (its text naming the file).
TAlphabetDefinition FindAlphabet(const std::string& dir, const std::string& nameOrFile);
