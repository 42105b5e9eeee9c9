#pragma once
// The letter pool: which candidate words can be spelled with the letters of
// the source word. Letters are bytes; the test is exact and case-sensitive.
// The scan runs faster tests of its own; this plain one is the reference the
// tests, the fuzzer and the benchmarks check them against.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

// For every byte value, how many of that byte the pool still holds. Between
// two candidates it holds the byte counts of SourceWord.
inline std::int32_t LetterCounts[256];

// The word whose letters make the pool, taken exactly as typed.
inline std::string SourceWord;

// Sets all 256 counters to 0.
inline void ClearLetterCounts() {
    std::fill(std::begin(LetterCounts), std::end(LetterCounts), 0);
}

// Adds 1 to LetterCounts for every byte of SourceWord.
inline void CountSourceLetters() {
    for (unsigned char c : SourceWord) {
        ++LetterCounts[c];
    }
}

// Takes the candidate's bytes from the pool, first to last, and stops at the
// first byte the pool cannot supply. True when every byte was supplied.
// Leaves the pool decremented by what it took.
inline bool CanBuildWord(std::string_view candidate) {
    for (unsigned char c : candidate) {
        if (--LetterCounts[c] < 0) {
            return false;
        }
    }
    return true;
}
