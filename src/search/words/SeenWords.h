#pragma once
// Each distinct hit once: the window's "each word once" and
// `vortello-find --unique` list a word that the dictionary repeats only
// where it first occurs.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

class TSeenWords {
  public:
    // True the first time a word (its bytes, zero bytes included) comes.
    bool FirstTime(std::string_view word) { return Words.emplace(word).second; }
    std::size_t Count() const { return Words.size(); }

  private:
    std::unordered_set<std::string> Words;
};
