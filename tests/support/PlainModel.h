#pragma once
// The line rules and the letter pool test in their plainest form, one rule
// per statement: what the fast scanner is checked against.

#include <algorithm>
#include <cstdint>
#include <functional>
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

// Phrase anagrams by brute force, letters as bytes (ASCII case folded with
// ignoreCase): the distinct usable entries in dictionary order, then every
// never-decreasing sequence of them up to maxWords long (0: no limit) whose
// letters, sorted, are the source's letters without spaces, sorted.
inline std::vector<std::string> Phrases(std::string_view file, std::string_view source,
                                        std::size_t maxWords, std::size_t minLetters = 0,
                                        bool ignoreCase = false) {
    const auto fold = [&](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (ignoreCase && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != ' ')
                out.push_back(c);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::string target = fold(source);
    // Every line of up to 16 bytes, with the line rules.
    std::string everyByte;
    for (int b = 0; b < 256 * 16; ++b)
        everyByte.push_back(static_cast<char>(b % 256));
    std::vector<std::string> words;
    for (const std::string& line : Scan(file, everyByte).hits) {
        if (line.find(' ') != std::string::npos || line.size() < minLetters)
            continue;
        if (std::find(words.begin(), words.end(), line) == words.end())
            words.push_back(line);
    }
    std::vector<std::string> phrases;
    std::vector<std::size_t> picked;
    const std::function<void(std::size_t, std::size_t)> extend = [&](std::size_t from,
                                                                     std::size_t letters) {
        if (letters == target.size() && !picked.empty()) {
            std::string all;
            std::string phrase;
            for (std::size_t i : picked) {
                all += words[i];
                phrase += (phrase.empty() ? "" : " ") + words[i];
            }
            if (fold(all) == target)
                phrases.push_back(phrase);
            return;
        }
        if (letters >= target.size() || (maxWords != 0 && picked.size() == maxWords))
            return;
        for (std::size_t i = from; i < words.size(); ++i) {
            picked.push_back(i);
            extend(i, letters + words[i].size());
            picked.pop_back();
        }
    };
    extend(0, 0);
    return phrases;
}

} // namespace plain
