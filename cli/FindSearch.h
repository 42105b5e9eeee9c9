#pragma once
// vortello-find's two searches over an open dictionary, their hits written
// to standard output.

#include <cstdint>

#include "cli/FindArgs.h"
#include "search/SearchOptions.h"

class TDictFile;
class TCommonness;

// Prints the single-word hits (or their number); returns how many there are.
// Raises EInOutError for the dictionary, TOutputError for standard output.
// The dictionary's commonness is needed for the options that ask for it.
std::uint64_t RunWords(TDictFile& file, bool fromStandardInput, const TSearchOptions& options,
                       const TFindOutput& output, const TCommonness* commonness = nullptr);

// Prints every phrase anagram (or their number) as each is found; returns
// how many there are.
std::uint64_t RunPhrases(TDictFile& file, bool fromStandardInput, const TSearchOptions& options,
                         const TFindOutput& output);
