/*
 * Cuts lines and fields out of source text and tidies it for display. SplitFields and LineAt
 * return views that live only as long as the caller's text; OneLine and ReadLineAt build new
 * strings.
 */
#include "search/meanings/MeaningText.h"

#include <algorithm>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
            ++pos;
        }
        // Separators at the end of the line leave nothing to add: " a  b " gives "a" and "b".
        if (pos > start) {
            fields.push_back(line.substr(start, pos - start));
        }
    }
    return fields;
}

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    bool space = false;
    for (const char c : text) {
        if (IsSpace(c)) {
            // The space is only noted here and written before the next visible character, so none
            // is left at either end.
            space = !line.empty();
            continue;
        }
        if (space) {
            line += ' ';
            space = false;
        }
        line += c;
    }
    return line;
}

std::string ReadLineAt(const TMeaningFile& file, std::uint64_t offset, std::size_t maxLength) {
    if (offset >= file.Size()) {
        RaiseMeaningDataError(file.Path(), "offset " + std::to_string(offset) +
                                               " lies beyond the end of the file");
    }
    std::string line;
    std::size_t step = 4096;
    while (true) {
        const std::string more = file.Read(offset + line.size(), step);
        const std::size_t newline = more.find('\n');
        // Without a newline, newline is npos and the whole block is taken.
        line.append(more, 0, std::min(newline, more.size()));
        if (line.size() > maxLength) {
            RaiseMeaningDataError(file.Path(),
                                  "the line at offset " + std::to_string(offset) + " is too long");
        }
        // A block shorter than asked for is the end of the file, so the last line needs no
        // newline.
        if (newline != std::string::npos || more.size() < step) {
            return line;
        }
        step = std::min<std::size_t>(step * 2, 1 << 20);
    }
}

std::string_view LineAt(std::string_view text, std::size_t pos) {
    // An empty line gives an empty view too, so a loop must test pos, not the result.
    if (pos >= text.size()) {
        return {};
    }
    const std::size_t end = text.find('\n', pos);
    return text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}
