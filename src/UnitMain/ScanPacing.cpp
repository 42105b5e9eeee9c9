#include "UnitMain/ScanPacing.h"

#include <algorithm>
#include <chrono>
#include <utility>

std::int64_t TScanPacing::SteadyClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TScanPacing::TScanPacing(TClock clock) : Clock(std::move(clock)) {}

void TScanPacing::ScanStarted() {
    LiveDepth = ++Depth;
    PaintDueAtMs = 0;
}

bool TScanPacing::ScanEnded() {
    if (--Depth > 0) {
        return false;
    }
    LiveDepth = 0;
    return std::exchange(EndAfterScan, false);
}

bool TScanPacing::EndRequested() {
    if (!Running()) {
        return true;
    }
    EndAfterScan = true;
    return false;
}

void TScanPacing::ListCleared() {
    MergeDueAtMs = 0;
    MergeNotBeforeMs = 0;
}

// Merging costs a sort of the new hits plus a pass over the list, and a click
// waits until a merge is done: so a merge waits for a batch, and the pause
// after it lets the scan go on for as long as the merge took, which keeps
// the passes over a long list to at most half the time without letting a
// batch grow large.
void TScanPacing::Merge(std::size_t pending, bool force, const std::function<void()>& merge) {
    // Nothing to merge: the next hits are not held back by it.
    if (pending == 0) {
        return;
    }
    const std::int64_t start = Clock();
    if (!force) {
        const bool due = pending >= MergeBatch || start >= MergeDueAtMs;
        if (!due || start < MergeNotBeforeMs) {
            return;
        }
    }
    merge();
    const std::int64_t end = Clock();
    MergeDueAtMs = end + MergeIntervalMs;
    MergeNotBeforeMs = end + std::min<std::int64_t>(end - start, MergePauseMaxMs);
}

bool TScanPacing::PaintDue() {
    const std::int64_t now = Clock();
    if (now < PaintDueAtMs) {
        return false;
    }
    PaintDueAtMs = now + PaintIntervalMs;
    return true;
}
