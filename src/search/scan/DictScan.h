#pragma once
// The dictionary reader and the line scanner behind SearchWords. The
// command-line finder, the benchmarks and the fuzzer use them directly.
//
// Line rules: a line ends at a line feed; every carriage return is dropped,
// so CR LF ends a line like LF and a lone CR vanishes; a Ctrl-Z as the first
// byte of a line (carriage returns aside) ends the input, and inside a line
// it ends the line's text; zero bytes are ordinary bytes; a final line needs
// no line break, and a final line break adds no empty line. An empty line is
// counted but is never a hit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "search/scan/BlockClassify.h"
#include "search/scan/LargeBuffer.h"
#include "search/scan/PackedExcess.h"

struct stat;

// Receives the hits of a scan, in dictionary order.
class THitSink {
  public:
    virtual ~THitSink() = default;
    virtual void Hit(std::string_view word) = 0;
    // Several hits, in order; by default one Hit each. At least 16 bytes
    // after the end of each word are readable (their values are not hits').
    virtual void Hits(const std::string_view* words, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Hit(words[i]);
        }
    }

    // A sink that keeps each hit as its bytes followed by a line feed, and
    // nothing else, may let the scanner write such lines straight into its
    // storage: LineRoom(n) gives room for n bytes, LinesWritten(k) keeps the
    // first k of them, which are whole lines. Hit and Hits still come too;
    // a sink that says false here gets only those.
    virtual bool TakesLineBytes() const { return false; }
    virtual char* LineRoom(std::size_t /*n*/) { return nullptr; }
    virtual void LinesWritten(std::size_t /*k*/) {}

    // Hits as lines, each followed by a line feed (a share of a split
    // scan); by default one Hit each.
    virtual void HitLines(std::string_view lines);
};

// Calls onLine with each line of hits given as lines (each followed by a
// line feed, as the split scan and the hosts pass them on); a last line
// without one counts too.
template <class TOnLine> void ForEachLine(std::string_view lines, TOnLine&& onLine) {
    while (!lines.empty()) {
        const std::size_t end = std::min(lines.find('\n'), lines.size());
        onLine(lines.substr(0, end));
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
}

inline void THitSink::HitLines(std::string_view lines) {
    ForEachLine(lines, [this](std::string_view word) { Hit(word); });
}

// Drops every hit, for a scan that only counts them.
class TCountSink : public THitSink {
  public:
    void Hit(std::string_view) override {}
    void Hits(const std::string_view*, std::size_t) override {}
};

// Hands each hit to a function.
template <class TOnHit> class TForwardSink : public THitSink {
  public:
    explicit TForwardSink(TOnHit onHit) : OnHit(std::move(onHit)) {}
    void Hit(std::string_view word) override { OnHit(word); }

  private:
    TOnHit OnHit;
};

// A further test of a scan's hits, a batch at a time: copies those of
// words[0 .. count) that pass, in order, to kept[0 ..) and returns how many.
// kept may be words itself.
using THitFilter = std::function<std::size_t(const std::string_view* words, std::size_t count,
                                             std::string_view* kept)>;

// Passes on the hits that pass a further test, and counts them.
class TFilterSink : public THitSink {
  public:
    TFilterSink(THitFilter filter, THitSink& next) : Filter(std::move(filter)), Next(next) {}
    void Hit(std::string_view word) override {
        std::string_view kept;
        if (Filter(&word, 1, &kept) == 1) {
            ++Count;
            Next.Hit(kept);
        }
    }
    void Hits(const std::string_view* words, std::size_t count) override {
        // Tested and passed on in runs, so the next sink sees batches too.
        constexpr std::size_t Run = 64;
        std::string_view passed[Run];
        for (std::size_t i = 0; i < count; i += Run) {
            const std::size_t held = Filter(words + i, std::min(Run, count - i), passed);
            if (held > 0) {
                Count += held;
                Next.Hits(passed, held);
            }
        }
    }
    std::uint64_t Passed() const { return Count; }

  private:
    THitFilter Filter;
    THitSink& Next;
    std::uint64_t Count = 0;
};

// Keeps hits as lines, each followed by a line feed, in a buffer that only
// grows (huge pages once it is large); the scanner may write whole lines
// into it straight from its own buffer. Clear empties it for reuse.
class THitLines : public THitSink {
  public:
    explicit THitLines(std::size_t expected = 0) { Grow(expected + 16); }
    // Empties it, with room for at least expected bytes. Text() stays
    // readable until the next hit.
    void Clear(std::size_t expected = 0) {
        Used = 0;
        if (Capacity < expected + 16) {
            Grow(expected + 16);
        }
    }
    void Hit(std::string_view word) override { Put(word, false); }
    void Hits(const std::string_view* words, std::size_t count) override;
    bool TakesLineBytes() const override { return true; }
    char* LineRoom(std::size_t n) override;
    void LinesWritten(std::size_t k) override { Used += k; }
    std::string_view Text() const { return std::string_view(Data(), Used); }

  private:
    // padded: 16 bytes past the word are readable, so a short word (most
    // are) takes one fixed-size copy.
    void Put(std::string_view word, bool padded);
    void Grow(std::size_t capacity);
    char* Data() const { return reinterpret_cast<char*>(Buffer.get()); }

    TLargeBuffer Buffer;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
};

// A dictionary open for reading, read front to back. Raises EInOutError when
// it cannot be opened or read; a folder is an error, never an empty file.
class TDictFile {
  public:
    explicit TDictFile(const std::string& path);
    // Reads an already open descriptor (standard input); it stays open.
    TDictFile(int fd, std::string name);
    ~TDictFile();
    TDictFile(const TDictFile&) = delete;
    TDictFile& operator=(const TDictFile&) = delete;

    // Reads bytes [begin, end) of whole, a regular file, through whole's
    // descriptor (which must stay open); several such views may read at once.
    // With throughLine the view goes on past end to the end of the line that
    // holds byte end - 1: through its line feed, or to the end of the file.
    // Finding that end costs no read of its own.
    TDictFile(const TDictFile& whole, std::int64_t begin, std::int64_t end,
              bool throughLine = false);

    // Reads up to capacity bytes; 0 only at the end of the input.
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity);
    // The size in bytes for a regular file, else -1.
    std::int64_t Size() const { return ByteSize; }
    const std::string& Name() const { return PathName; }
    // Whether a regular file's size or modification time differs from when
    // it was opened: it was truncated, grown or written in place while read,
    // so what was read may be part old, part new. A file replaced by a
    // rename is not changed: the descriptor still reads the old one whole.
    bool ChangedSinceOpened() const;

  private:
    void NoteOpened(const struct stat& st);

    int Fd = -1;
    bool Owned = false;
    std::int64_t ByteSize = -1;
    std::string PathName;
    // A regular file's size and modification time when it was opened.
    bool Regular = false;
    std::int64_t OpenedSize = 0;
    std::int64_t OpenedSeconds = 0;
    std::int64_t OpenedNanoseconds = 0;
    bool Ranged = false;
    std::int64_t Offset = 0;
    std::int64_t End = 0;
    // With throughLine: the view ends after the first line feed at or
    // after this position; -1 once that is found, or without throughLine.
    std::int64_t LineFeedFrom = -1;
};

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

// A TLineEngine reading a TDictFile through one buffer.
class TWordScanner {
  public:
    // bufferSize is rounded up to a multiple of 64; small sizes are for
    // tests that want many buffer boundaries.
    TWordScanner(std::string_view sourceWord, TDictFile& file, std::size_t bufferSize = BufferSize);
    TWordScanner(const TWordScanner&) = delete;
    TWordScanner& operator=(const TWordScanner&) = delete;

    // Scans until maxLines more lines were read or the input ended, or,
    // before reading another buffer, once maxBytes were read in this call
    // (perhaps inside a line). False once the input has ended; then nothing
    // more follows.
    bool Scan(std::uint64_t maxLines, THitSink& sink, std::uint64_t maxBytes = ~std::uint64_t{0});
    // Starts over on another file, keeping the buffers (and what the last
    // buffers taught about the dictionary).
    void Restart(TDictFile& file);
    // See TLineEngine::LimitOutside; before the first Scan.
    void LimitOutside(const TOutsideLimit& limit) { Engine.LimitOutside(limit); }

    std::uint64_t Lines() const { return Engine.Lines(); }
    std::uint64_t Hits() const { return Engine.Hits(); }
    std::uint64_t BytesRead() const { return ReadByteCount; }
    bool EndedAtCtrlZ() const { return Engine.EndedAtCtrlZ(); }

    static constexpr std::size_t BufferSize = 256 * 1024;

  private:
    TDictFile* File;
    TLineEngine Engine;
    std::size_t Capacity;
    // The buffer with room around it, and the masks after it.
    TLargeBuffer Allocation;
    std::uint8_t* Buffer; // Allocation + 64: the repeat pass reads before it
    TBlockMasks* Masks;
    bool RepeatMasks = false;
    bool LineFeedFree = false; // the buffer holds no line feed
    // The last buffer read: its blocks, and the candidates they held.
    std::uint64_t CandidatesBefore = 0;
    std::uint64_t BlocksBefore = 0;
    bool WantRepeats = false;
    std::size_t ByteSize = 0;
    std::size_t Pos = 0;
    std::uint64_t ReadByteCount = 0;
    bool AtEnd = false;
};
