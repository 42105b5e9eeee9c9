/*
 * Turns text into letter numbers, from bytes or UTF-8 characters, and folds their case through
 * ICU. FoldsOfRange gives the folded forms of a whole range, handling ASCII capitals itself and
 * taking the rest from ICU's set of characters that change.
 */
#include "search/words/Letters.h"

#include "search/words/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/uset.h>

#include <algorithm>

void DecodeLetters(std::string_view text, bool chars, std::vector<TLetter>& out) {
    out.clear();
    if (!chars) {
        for (unsigned char c : text) {
            out.push_back(c);
        }
        return;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        std::int32_t value = 0;
        const std::size_t length = Utf8SequenceLength(text, i, value);
        if (length == 0) {
            // A byte that starts no valid sequence becomes a letter of its own and decoding
            // resumes at the next byte, so no input is lost.
            out.push_back(InvalidLetterBase + static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out.push_back(value);
            i += length;
        }
    }
}

TLetter FoldCharacter(TLetter c) {
    // Simple folding maps one character to one, so ß stays ß and does not become two letters.
    return static_cast<TLetter>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

std::vector<TLetter> FoldsOfRange(TLetter low, TLetter high, bool chars, bool ignoreCase) {
    std::vector<TLetter> folds;
    if (!ignoreCase) {
        return folds;
    }
    // Only ASCII capitals fold in byte mode; with characters, only those
    // that change when case-folded (a superset of the ones simple folding
    // changes, which the fold itself then sorts out).
    if (!chars || low < 0x80) {
        // Clamped to the capitals: a range from X to c adds x, y and z.
        for (TLetter c = std::max<TLetter>(low, 'A'); c <= std::min<TLetter>(high, 'Z'); ++c) {
            folds.push_back(c + ('a' - 'A'));
        }
    }
    if (chars && high >= 0x80) {
        UErrorCode status = U_ZERO_ERROR;
        USet* changing = uset_openEmpty();
        uset_applyIntPropertyValue(changing, UCHAR_CHANGES_WHEN_CASEFOLDED, 1, &status);
        const std::int32_t items = U_SUCCESS(status) ? uset_getItemCount(changing) : 0;
        for (std::int32_t i = 0; i < items; ++i) {
            UChar32 start = 0, end = 0;
            // Nonzero means a string or an error, not a range of characters.
            if (uset_getItem(changing, i, &start, &end, nullptr, 0, &status) != 0) {
                continue;
            }
            for (UChar32 c = std::max<UChar32>(start, std::max<TLetter>(low, 0x80));
                 c <= std::min<UChar32>(end, high); ++c) {
                const TLetter f = FoldCharacter(c);
                if (f != c) {
                    folds.push_back(f);
                }
            }
        }
        uset_close(changing);
    }
    // Different letters may fold alike: K and the Kelvin sign both give k.
    std::sort(folds.begin(), folds.end());
    folds.erase(std::unique(folds.begin(), folds.end()), folds.end());
    return folds;
}
