#pragma once
// The words a benchmark looks up: 1,000 non-empty lines of a dictionary,
// drawn at random but the same on every run.

#include <cstddef>
#include <fstream>
#include <random>
#include <string>
#include <vector>

inline std::vector<std::string> SampleWords(const char* dictionary) {
    std::ifstream in(dictionary);
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            words.push_back(line);
        }
    }
    std::vector<std::string> chosen;
    std::mt19937 rng(2026);
    if (!words.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
        for (int i = 0; i < 1000; ++i) {
            chosen.push_back(words[pick(rng)]);
        }
    }
    return chosen;
}
