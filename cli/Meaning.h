#pragma once
// vortello-find --meaning: the meanings of one word, one a line.

#include <string>

#include "search/meanings/Meanings.h"

// "HEADWORD (PART OF SPEECH, SOURCE): GLOSS", or without the part of
// speech when the source gives none: "HEADWORD (SOURCE): GLOSS".
std::string MeaningLine(const TMeaning& meaning);

// Prints the meanings of word in the language of dictionary (the path the
// search would read) from the sources installed in folders; errors and the
// note on missing data go to standard error. Returns the exit status: 0
// with meanings, 1 with none, 2 when a source is broken or standard output
// fails.
int RunMeaning(const std::string& word, const std::string& dictionary,
               const TMeaningFolders& folders = {});
