#pragma once
// Shared by the result order and hit list tests: the locales they use, random
// words, and a scoped environment variable.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/order/ResultOrder.h"

// Installed by scripts/setup.sh (package locales-all).
inline constexpr const char* UsLocale = "en_US.UTF-8";
inline constexpr const char* DanishLocale = "da_DK.UTF-8";
inline constexpr const char* MissingLocaleHint =
    "locale not installed; scripts/setup.sh installs them (package locales-all)";

enum class TAlphabet { Lowercase, Mixed };

// Random words, sorted by their bytes so that neighbours share prefixes (the
// interesting comparisons). Mixed words hold capitals, accents, spaces,
// hyphens, zero bytes and invalid UTF-8.
inline std::vector<std::string> RandomWords(std::mt19937& rng, std::size_t count,
                                            TAlphabet alphabet) {
    static const std::vector<std::string> MixedPieces = {
        "a",        "b",        "c", "e", "h",
        "s",        "z",        "A", "C", "Z",
        "\xC3\xA9", "\xC3\xA5", "-", " ", std::string(1, '\0'),
        "\xFF",     "\xC3",     "1"};
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<std::size_t> piece(0, MixedPieces.size() - 1);
    std::vector<std::string> words;
    words.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string w;
        const int n = length(rng);
        for (int k = 0; k < n; ++k) {
            if (alphabet == TAlphabet::Lowercase) {
                w.push_back(static_cast<char>(letter(rng)));
            } else {
                w += MixedPieces[piece(rng)];
            }
        }
        words.push_back(std::move(w));
    }
    std::sort(words.begin(), words.end());
    return words;
}

inline std::string Printable(const std::string& word) {
    std::string out = "\"";
    for (unsigned char c : word) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

// Sets an environment variable for a scope and puts the old value back.
class TScopedEnv {
  public:
    explicit TScopedEnv(const char* name) : Name(name) {
        if (const char* v = std::getenv(name)) {
            Old = v;
        }
    }
    ~TScopedEnv() { Set(Old ? Old->c_str() : nullptr); }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

    // nullptr unsets the variable.
    void Set(const char* value) {
        if (value != nullptr) {
            setenv(Name, value, 1);
        } else {
            unsetenv(Name);
        }
    }

  private:
    const char* Name;
    std::optional<std::string> Old;
};

// What a sorted list must hold: the words sorted by their full sort keys.
inline std::vector<std::string> SortedByOrder(const TResultOrder& order,
                                              std::vector<std::string> words) {
    std::sort(words.begin(), words.end(), [&](const std::string& a, const std::string& b) {
        return order.SortKey(a) < order.SortKey(b);
    });
    return words;
}
