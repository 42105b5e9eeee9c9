/*
 * Turns text into letters, one per byte or per UTF-8 character, and folds case one letter to one.
 */
#include "search/Letters.h"

#include "search/Utf8.h"

#include <unicode/uchar.h>

void DecodeLetters(std::string_view text, bool chars, std::vector<TLetter>& out) {
    out.clear();
    if (!chars) {
        for (unsigned char c : text)
            out.push_back(c);
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        std::int32_t value = 0;
        const std::size_t length = Utf8SequenceLength(text, i, value);
        if (length == 0) {
            // Only this byte is given up, so decoding resumes at the next: C3 20 gives an invalid
            // letter, then a space.
            out.push_back(InvalidLetterBase + static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out.push_back(value);
            i += length;
        }
    }
}

TLetter FoldCharacter(TLetter c) {
    return static_cast<TLetter>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}
