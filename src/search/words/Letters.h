#pragma once
// Letters as the word modes and phrase anagrams read them, and their case
// folding, in one place so that both agree.
//
// A letter is a byte, or with chars a character of UTF-8 text, decoded
// strictly: a byte that does not belong to a valid sequence (overlong forms,
// surrogates and values past U+10FFFF included) is a letter of its own.
// With ignoreCase, ASCII letters fold in byte mode, and with chars every
// character takes Unicode simple case folding.

#include <cstdint>
#include <string_view>
#include <vector>

// A code point (or byte value), or, for an invalid byte b under chars,
// InvalidLetterBase + b.
using TLetter = std::int32_t;
constexpr TLetter InvalidLetterBase = 0x110000;

// The letters of text, in order, into out (cleared first).
void DecodeLetters(std::string_view text, bool chars, std::vector<TLetter>& out);

// Unicode simple case folding of a character (not of an invalid byte).
TLetter FoldCharacter(TLetter c);

// The letters that members of low..high other than themselves fold to
// (sorted, once each): with them, a letter's fold lies in the folds of the
// range when the letter or one of the same folded case lies in the range.
// Empty without ignoreCase.
std::vector<TLetter> FoldsOfRange(TLetter low, TLetter high, bool chars, bool ignoreCase);

// The letter c stands for under the folding: itself without ignoreCase.
inline TLetter FoldLetter(TLetter c, bool chars, bool ignoreCase) {
    if (!ignoreCase) {
        return c;
    }
    if (c < 0x80 || !chars) {
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    }
    return c >= InvalidLetterBase ? c : FoldCharacter(c);
}
