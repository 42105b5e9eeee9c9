/*
 * Checks by bytes whether a word can be built from SourceWord's letters; CanBuildWord uses up the
 * shared counts, so clear and recount before each candidate.
 */
#include "search/words/LetterPool.h"

#include <algorithm>

std::int32_t LetterCounts[256];
std::string SourceWord;

void ClearLetterCounts() {
    std::fill(std::begin(LetterCounts), std::end(LetterCounts), 0);
}

void CountSourceLetters() {
    for (unsigned char c : SourceWord) {
        ++LetterCounts[c];
    }
}

bool CanBuildWord(std::string_view candidate) {
    for (unsigned char c : candidate) {
        if (--LetterCounts[c] < 0) {
            return false;
        }
    }
    return true;
}
