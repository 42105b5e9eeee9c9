#pragma once
// The percent of the dictionary read, on standard error when it is a
// terminal, redrawn only when it changes and erased at the end.

#include <cstdint>

class TProgress {
  public:
    // Below this size a scan ends before a progress line would be worth
    // drawing.
    static constexpr std::int64_t MinBytes = 32 * 1024 * 1024;

    // For a dictionary of that many bytes (-1: not known).
    explicit TProgress(std::int64_t totalBytes);
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    void Update(std::uint64_t bytesRead);

  private:
    std::int64_t Total;
    bool Shown;
    int Percent = -1;
};
