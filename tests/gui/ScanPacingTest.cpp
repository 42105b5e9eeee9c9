// The pacing of a scan inside the window's event handling, on a clock the
// test moves: nested scans, the end of the program asked for during a scan,
// when hits are merged into the list and when the list repaints.

#include "UnitMain/ScanPacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class ScanPacingTest : public ::testing::Test {
  protected:
    std::int64_t NowMs = 1000;
    TScanPacing Pacing{[this] { return NowMs; }};
    int Merges = 0;

    // Offers a merge for this many waiting hits; the merge itself takes
    // tookMs. True when it ran.
    bool Offer(std::size_t pending, bool force = false, std::int64_t tookMs = 0) {
        const int before = Merges;
        Pacing.Merge(pending, force, [&] {
            ++Merges;
            NowMs += tookMs;
        });
        return Merges > before;
    }
};

TEST_F(ScanPacingTest, AScanStartedInsideAnothersPumpMakesThatOneStale) {
    EXPECT_FALSE(Pacing.Running());
    Pacing.ScanStarted(); // Go
    EXPECT_TRUE(Pacing.Running());
    EXPECT_FALSE(Pacing.Stale());
    Pacing.ScanStarted(); // Stop and Go again inside the first scan's pump
    EXPECT_FALSE(Pacing.Stale());
    EXPECT_FALSE(Pacing.ScanEnded()); // the new scan ends...
    // ...and the old one, finishing its last line, still counts for nothing.
    EXPECT_TRUE(Pacing.Stale());
    EXPECT_FALSE(Pacing.ScanEnded());
    EXPECT_FALSE(Pacing.Running());
    EXPECT_FALSE(Pacing.Stale());
    Pacing.ScanStarted(); // a later scan is live again
    EXPECT_FALSE(Pacing.Stale());
}

TEST_F(ScanPacingTest, TheProgramEndsAtOnceOrWhenTheOutermostScanEnds) {
    EXPECT_TRUE(Pacing.EndRequested()); // idle: at once

    Pacing.ScanStarted();
    Pacing.ScanStarted();
    EXPECT_FALSE(Pacing.EndRequested()); // Exit or the close box during a scan
    EXPECT_FALSE(Pacing.ScanEnded());    // not when the inner scan ends
    EXPECT_TRUE(Pacing.ScanEnded());     // when the outermost one does
    Pacing.ScanStarted();
    EXPECT_FALSE(Pacing.ScanEnded()); // once only
}

TEST_F(ScanPacingTest, MergesWaitForABatchOrAnIntervalAndPauseAsLongAsTheyTook) {
    Pacing.ListCleared();
    EXPECT_TRUE(Offer(1, false, 5)); // the first merge of a list is due at once
    // Next: after the interval, or sooner for a full batch, but not within
    // the time the last merge took.
    NowMs += 4;
    EXPECT_FALSE(Offer(TScanPacing::MergeBatch));
    NowMs += 1;
    EXPECT_TRUE(Offer(TScanPacing::MergeBatch, false, 50));
    // A long merge pauses the next one for at most MergePauseMaxMs.
    NowMs += TScanPacing::MergePauseMaxMs - 1;
    EXPECT_FALSE(Offer(TScanPacing::MergeBatch));
    NowMs += 1;
    EXPECT_TRUE(Offer(TScanPacing::MergeBatch));
    // A few hits wait for the interval.
    NowMs += TScanPacing::MergeIntervalMs - 1;
    EXPECT_FALSE(Offer(3));
    NowMs += 1;
    EXPECT_TRUE(Offer(3));
    // Forced (the scan has ended), a merge always runs.
    EXPECT_TRUE(Offer(3, true));
    // A cleared list is merged into at once again.
    Pacing.ListCleared();
    EXPECT_TRUE(Offer(1));
    // Nothing to merge is no merge, and does not hold back the first hit
    // that comes after it.
    Pacing.ListCleared();
    EXPECT_FALSE(Offer(0));
    NowMs += 1;
    EXPECT_TRUE(Offer(1));
}

TEST_F(ScanPacingTest, TheListRepaintsAtTheFirstPumpThenEveryInterval) {
    Pacing.ScanStarted();
    EXPECT_TRUE(Pacing.PaintDue());
    NowMs += TScanPacing::PaintIntervalMs - 1;
    EXPECT_FALSE(Pacing.PaintDue());
    NowMs += 1;
    EXPECT_TRUE(Pacing.PaintDue());
    NowMs += 1;
    Pacing.ScanStarted(); // a new scan paints at its first pump
    EXPECT_TRUE(Pacing.PaintDue());
}

} // namespace
