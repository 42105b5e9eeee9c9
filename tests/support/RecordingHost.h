#pragma once
// A search host that records what the scan asked of it.

#include <functional>
#include <string>
#include <vector>

#include "search/SearchWords.h"

class TRecordingHost : public TSearchHost {
  public:
    explicit TRecordingHost(std::string word) : Word(std::move(word)) {}

    std::string ReadSourceWord() override {
        Events.push_back("read");
        return Word;
    }
    void ClearResults() override {
        Events.push_back("clear");
        Results.clear();
    }
    void AddResult(std::string_view word) override { Results.emplace_back(word); }
    void ShowWordCount(std::int64_t hits) override {
        Events.push_back("count " + std::to_string(hits));
        Counts.push_back(hits);
    }
    bool ProcessMessages() override {
        Events.push_back("pump");
        if (OnPump) {
            OnPump();
        }
        return !Stop;
    }

    std::vector<std::string> Results;
    std::vector<std::int64_t> Counts;
    std::vector<std::string> Events;
    std::function<void()> OnPump;
    // Set (by OnPump) to stop the search at this pump.
    bool Stop = false;

  private:
    std::string Word;
};
