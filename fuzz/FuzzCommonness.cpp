// Feeds arbitrary bytes to the commonness file's reader and, where they are
// a commonness file, asks every entry's level under each way of comparing
// words: a word has the smallest level of the entries it compares equal to,
// never more than its own.
#include "search/words/Commonness.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TCommonnessList list;
    try {
        list = ParseCommonness(text, "fuzz");
    } catch (const ECommonnessError& e) {
        // A fault is named with its line.
        Check(std::string(e.what()).rfind("fuzz: line ", 0) == 0);
        return 0;
    }
    std::map<std::string, std::uint32_t> smallest;
    for (const auto& [word, level] : list.Entries) {
        Check(!word.empty() && level <= TCommonnessList::MaxLevel);
        const auto [place, added] = smallest.emplace(word, level);
        if (!added && level < place->second) {
            place->second = level;
        }
    }
    TWordModes written;
    TWordModes bytesFolded;
    bytesFolded.IgnoreCase = true;
    TWordModes charsFolded;
    charsFolded.Chars = true;
    charsFolded.IgnoreCase = true;
    const TCommonness asWritten(list, written);
    const TCommonness byBytes(list, bytesFolded);
    const TCommonness byChars(list, charsFolded);
    Check(asWritten.Size() == smallest.size());
    std::vector<std::string_view> words;
    for (const auto& [word, level] : smallest) {
        Check(asWritten.Of(word) == level);
        Check(byBytes.Of(word) <= level);
        Check(byChars.Of(word) <= level);
        words.push_back(word);
    }
    // The batch gives what one word at a time gives.
    std::vector<std::uint32_t> levels(words.size());
    asWritten.Of(words.data(), words.size(), levels.data());
    for (std::size_t i = 0; i < words.size(); ++i) {
        Check(levels[i] == smallest[std::string(words[i])]);
    }
    return 0;
}
