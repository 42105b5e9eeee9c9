#pragma once
// Text helpers the readers share.

#include "search/meanings/MeaningFile.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fields of line between runs of spaces and tabs.
std::vector<std::string_view> SplitFields(std::string_view line);

// text on one line: every run of white space (line breaks included) one
// space, none at either end.
std::string OneLine(std::string_view text);

// The line of file that starts at offset, without its line break; throws
// EMeaningDataError when offset lies beyond the end or the line is longer
// than maxLength.
std::string ReadLineAt(const TMeaningFile& file, std::uint64_t offset, std::size_t maxLength);

// The start of the first line of sorted text (lines end at '\n') for which
// before(line) is false, or text.size() when there is none: a binary search
// that needs no table of lines.
template <typename TBefore> std::size_t LowerBoundLine(std::string_view text, TBefore before) {
    std::size_t lo = 0;
    std::size_t hi = text.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t newline = mid == 0 ? std::string_view::npos : text.rfind('\n', mid - 1);
        const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (before(text.substr(start, end - start))) {
            lo = end + 1;
        } else {
            hi = start;
        }
    }
    return std::min(lo, text.size());
}

// The line of text that starts at pos, without its line break.
std::string_view LineAt(std::string_view text, std::size_t pos);
