#pragma once
// The pacing of a dictionary scan that runs inside the window's own event
// handling: which scan is current when one starts inside another's event
// pump, whether the program ends once the scans are over, and when the hits
// found so far are merged into the list and the list is repainted. It knows
// nothing of widgets; the clock is passed in, so that tests can move time.

#include <cstddef>
#include <cstdint>
#include <functional>

class TScanPacing {
  public:
    // Milliseconds of a clock that never goes back.
    using TClock = std::function<std::int64_t()>;
    static std::int64_t SteadyClockMs();

    // During a scan the hits are merged once MergeBatch of them wait, or
    // MergeIntervalMs after the last merge when they come slowly; after a
    // merge the next one waits as long as that merge took, up to
    // MergePauseMaxMs. The list and the count repaint at most every
    // PaintIntervalMs.
    static constexpr std::size_t MergeBatch = 200000;
    static constexpr std::int64_t MergeIntervalMs = 40;
    static constexpr std::int64_t MergePauseMaxMs = 20;
    static constexpr std::int64_t PaintIntervalMs = 40;

    explicit TScanPacing(TClock clock = SteadyClockMs);

    // A scan starts; one already running (whose event pump started this one)
    // is stale from now on. The next pump paints.
    void ScanStarted();
    // A scan ends. True when it was the outermost one and the program was
    // asked to end during it: now is the time to end it.
    bool ScanEnded();
    // True while a scan runs.
    bool Running() const { return Depth > 0; }
    // True in a scan that a newer scan, started inside its pump, replaced:
    // its last hits and counts belong to no list any more.
    bool Stale() const { return Depth < LiveDepth; }

    // The program is asked to end. True when it can end now; during a scan
    // it ends once the scan is over (ScanEnded says when).
    bool EndRequested();

    // The list was emptied: the next merge is due at once.
    void ListCleared();
    // Runs merge when a merge is due for this many waiting hits, or always
    // when forced, and schedules the next one.
    void Merge(std::size_t pending, bool force, const std::function<void()>& merge);
    // True when the list and the count may repaint in this pump.
    bool PaintDue();

  private:
    TClock Clock;
    int Depth = 0;
    int LiveDepth = 0;
    bool EndAfterScan = false;
    std::int64_t MergeDueAtMs = 0;
    std::int64_t MergeNotBeforeMs = 0;
    std::int64_t PaintDueAtMs = 0;
};
