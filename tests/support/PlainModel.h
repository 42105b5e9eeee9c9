#pragma once
// The line rules and the letter pool test in their plainest form, one rule
// per statement: what the fast scanner is checked against.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plain {

struct TScanResult {
    std::vector<std::string> hits;
    std::uint64_t lines = 0;
};

inline bool CanBuild(std::string_view source, std::string_view candidate) {
    std::int32_t counts[256] = {};
    for (unsigned char c : source)
        ++counts[c];
    for (unsigned char c : candidate) {
        if (--counts[c] < 0)
            return false;
    }
    return true;
}

inline TScanResult Scan(std::string_view file, std::string_view source) {
    // Every carriage return is dropped.
    std::string text;
    for (char c : file) {
        if (c != '\r')
            text.push_back(c);
    }
    TScanResult result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        if (!line.empty() && line[0] == '\x1a')
            break; // Ctrl-Z at a line's start ends the file
        const std::size_t ctrlZ = line.find('\x1a');
        if (ctrlZ != std::string::npos)
            line.resize(ctrlZ); // inside a line it ends the line's text
        ++result.lines;
        if (!line.empty() && CanBuild(source, line))
            result.hits.push_back(line);
        if (lf == std::string::npos)
            break;
        pos = lf + 1;
    }
    return result;
}

} // namespace plain
