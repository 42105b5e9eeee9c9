#pragma once
// A search host that records what the scan asked of it.

#include <functional>
#include <string>
#include <vector>

#include "search/SearchWords.h"

class TRecordingHost : public TSearchHost {
  public:
    explicit TRecordingHost(std::string word) : word_(std::move(word)) {}

    std::string ReadSourceWord() override {
        events.push_back("read");
        return word_;
    }
    void ClearResults() override {
        events.push_back("clear");
        results.clear();
    }
    void AddResult(std::string_view word) override { results.emplace_back(word); }
    void ShowWordCount(std::int64_t hits) override {
        events.push_back("count " + std::to_string(hits));
        counts.push_back(hits);
    }
    void ProcessMessages() override {
        events.push_back("pump");
        if (onPump)
            onPump();
    }
    void GoProcess() override { events.push_back("go"); }

    std::vector<std::string> results;
    std::vector<std::int64_t> counts;
    std::vector<std::string> events;
    std::function<void()> onPump;

  private:
    std::string word_;
};
