#pragma once
// The letter pool test over a stream of dictionary bytes, a buffer at a time
// (the line rules are in DictScan.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "search/scan/BlockClassify.h"
#include "search/scan/HitLines.h"
#include "search/scan/HitSink.h"
#include "search/scan/PackedExcess.h"

// Runs the letter pool test over a stream of dictionary bytes, a buffer at a
// time. Most lines are rejected from the block masks alone (they hold a byte
// the source word lacks); the rest take the counter test, which restores only
// the counters it touched.
class TLineEngine {
  public:
    explicit TLineEngine(std::string_view sourceWord);

    // Scans data[pos .. size), where masks describe data from its first byte
    // in blocks of 64 (bytes past size are ignored; data must be readable up
    // to 64 bytes past the last block). Stops after maxLines
    // further lines (maxLines > 0) or at a Ctrl-Z that ends the input, and
    // returns the position it stopped at.
    // With repeatMasks, masks come from ClassifyBlocksRepeats (for
    // RepeatSets()) and a line they judge needs no test of its own; their
    // judgement of the first line of data is wrong when that line began in
    // an earlier buffer, which is why such a line is always fed byte by byte.
    // Without masks (null), data[pos .. size) must hold no line feed.
    std::size_t Run(const std::uint8_t* data, std::size_t size, const TBlockMasks* masks,
                    std::size_t pos, std::uint64_t maxLines, THitSink& sink,
                    bool repeatMasks = false);
    // Adds the bound on every line's bytes outside limit.Letters (ignored
    // when limit.Most > TOutsideLimit::MaxMost). Call before the first Run;
    // masks must then come from ClassifyBlocks with MaskLetters(). The
    // lines within the bound are then passed on without the letter test,
    // which is left to the sink: only lines that go the byte-by-byte way (a
    // carriage return, a Ctrl-Z, a line across buffers) take it. A counted
    // limit also drops the lines that need too many blanks, and one that
    // decides leaves the sink nothing to test.
    void LimitOutside(const TOutsideLimit& limit);
    bool OutsideLimited() const { return OutsideSet; }
    // The set the block masks judge bytes by.
    const TByteSet& MaskLetters() const { return OutsideSet ? OutsideLetters : AllowedBytes; }

    // Ends the input: a last line without a line break is tested and counted.
    void Finish(THitSink& sink);
    // Starts over on new input, as if newly made for the same source word.
    void Restart();

    bool Ended() const { return HasEnded; }
    // Ended by a Ctrl-Z at a line's start rather than by the end of the data.
    bool EndedAtCtrlZ() const { return StoppedAtCtrlZ; }
    std::uint64_t Lines() const { return LineCount; }
    std::uint64_t Hits() const { return HitCount; }
    const TByteSet& Allowed() const { return AllowedBytes; }
    const TRepeatSets& RepeatSets() const { return Repeats; }
    // Blocks holding a line that passed the block filter, so far.
    std::uint64_t Candidates() const { return CandidateCount; }

  private:
    std::size_t RunLines(const std::uint8_t* data, std::size_t size, const TBlockMasks* masks,
                         std::size_t pos, std::uint64_t maxLines, THitSink& sink, bool repeatMasks);
    std::size_t EndCarriedLine(const std::uint8_t* data, std::size_t size, std::size_t pos,
                               THitSink& sink);
    std::size_t TestCandidates(const std::uint8_t* data, std::size_t base, std::size_t lineStart,
                               std::uint64_t lineFeed, std::uint64_t candidates,
                               std::uint64_t judged, THitSink& sink);
    void TestLine(const std::uint8_t* p, std::size_t n, THitSink& sink);
    void PassWithinLimit(const std::uint8_t* p, std::size_t n, THitSink& sink);
    void TestExcess(const std::uint8_t* p, std::size_t n, THitSink& sink);
    void TestShortPacked(const std::uint8_t* p, std::size_t n, THitSink& sink);
    void TestPacked(const std::uint8_t* p, std::size_t n, THitSink& sink);
    void TestCounters(const std::uint8_t* p, std::size_t n, THitSink& sink);
    void TestFedLine(const std::uint8_t* p, std::size_t n, THitSink& sink);
    void BatchIf(bool hit, const std::uint8_t* p, std::size_t n, THitSink& sink);
    void FlushHits(THitSink& sink);
    void WriteBlockLines(const std::uint8_t* data, std::size_t base, std::size_t lineStart,
                         std::uint64_t lineFeed, std::uint64_t hits, std::size_t roomNeeded,
                         THitSink& sink);
    void Feed(const std::uint8_t* p, std::size_t n);
    void EndFedLine(THitSink& sink);
    bool TextWithinLimit() const;

    std::int32_t Counts[256];
    TByteSet AllowedBytes;
    TRepeatSets Repeats;
    std::uint64_t CandidateCount = 0;
    // With LimitOutside: the masks' set, and how many bytes outside it a
    // line may hold.
    bool OutsideSet = false;
    TByteSet OutsideLetters;
    unsigned OutsideMost = 0;
    // With a counted limit: the sum that tells how many bytes of a line
    // the word's letters leave uncovered.
    bool OutsideCounted = false;
    // The limit is the whole test of a line (see TOutsideLimit::Decides).
    bool OutsideDecides = false;
    TPackedExcess ExcessSum;
    // When the source word's counts fit, a line is tested with one 64-bit
    // sum instead of the counters: every byte value of the source owns a
    // field that starts so its top bit turns on at one use too many; bytes
    // outside the source turn on bit 63, carriage return and Ctrl-Z bit 62.
    // No counter needs restoring after.
    bool Packed = false;
    std::uint64_t PackedStart = 0;
    std::uint64_t PackedOverflow = 0;
    std::uint64_t PackedWeight[256];
    std::uint64_t LineCount = 0;
    std::uint64_t HitCount = 0;
    bool HasEnded = false;
    bool StoppedAtCtrlZ = false;
    // Hits found in the current buffer, handed over in batches.
    static constexpr std::size_t HitBatch = 256;
    std::string_view Batch[HitBatch];
    std::size_t Batched = 0;
    // Room in a sink that takes line bytes, while lines are written to it;
    // handed back to the sink before any other hit goes to it.
    char* Room = nullptr;
    std::size_t RoomUsed = 0;
    TCompressLines Compress = nullptr;
    // A line begun in an earlier buffer, fed byte by byte. Its text is kept
    // only while it can still be a hit, so it never outgrows the source word.
    bool InLine = false;
    bool Started = false; // a byte other than CR was seen
    bool Failed = false;
    bool Truncated = false; // after a Ctrl-Z inside the line
    std::string Text;
};
