#include "search/scan/DictScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "search/scan/InOutError.h"
#include "search/scan/ScanConstants.h"

// The line engine's loops over masks and lines gain from the bit
// instructions x86 processors have had since about 2013 (BMI1 and 2,
// POPCNT, LZCNT: the x86-64-v3 level), which the default build may not
// assume: they are compiled once more for that level, and the loader picks
// the copy the processor can run. Sanitizer builds keep one copy: the
// loader would run the choice before the sanitizer's runtime is ready.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&                            \
    !defined(VORTELLO_ONE_PROCESSOR_LEVEL)
#define VORTELLO_ALSO_NEWER_X86 __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VORTELLO_ALSO_NEWER_X86
#endif

namespace {

// Bytes past the data the scanner may read (never use).
constexpr std::size_t ReadPastEnd = BlockBytes;
// In the packed test: the line holds a byte the packed sum cannot judge.
constexpr std::uint64_t PackedSpecial = std::uint64_t{1} << 62;
constexpr std::uint64_t LineFeeds = 0x0A0A0A0A0A0A0A0Aull;

// ShortLineKeep[n]: the bits of the first n bytes of a 16-byte load, as two
// little-endian words.
struct TKeepMasks {
    std::uint64_t Masks[ShortLine + 1][2];
    constexpr TKeepMasks() : Masks() {
        for (std::size_t n = 0; n <= ShortLine; ++n) {
            for (std::size_t h = 0; h < 2; ++h) {
                const std::size_t bytes = n > 8 * h ? n - 8 * h : 0;
                Masks[n][h] =
                    bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
            }
        }
    }
    const std::uint64_t* operator[](std::size_t n) const { return Masks[n]; }
};
constexpr TKeepMasks ShortLineKeep;

inline std::uint64_t LowBits(unsigned n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// The number of bits set, without a library call on processors where the
// compiler may not assume an instruction for it.
inline std::uint64_t PopCount(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (x * 0x0101010101010101ull) >> 56;
}

inline unsigned HighestBit(std::uint64_t x) {
    return 63u - static_cast<unsigned>(__builtin_clzll(x));
}

// a + b + carryIn, with the carry out of bit 63.
inline std::uint64_t AddWithCarry(std::uint64_t a, std::uint64_t b, bool carryIn, bool& carryOut) {
    std::uint64_t sum;
    const bool c1 = __builtin_add_overflow(a, b, &sum);
    const bool c2 = __builtin_add_overflow(sum, std::uint64_t{carryIn}, &sum);
    carryOut = c1 || c2;
    return sum;
}

[[noreturn]] void RaiseFromErrno(int err, const std::string& path) {
    throw InOutErrorFromErrno(err, path);
}

} // namespace

// ---------------------------------------------------------------- TDictFile

TDictFile::TDictFile(const std::string& path) : Owned(true), PathName(path) {
    do {
        Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (Fd < 0 && errno == EINTR);
    if (Fd < 0) {
        RaiseFromErrno(errno, path);
    }
    struct stat st {};
    if (::fstat(Fd, &st) != 0) {
        const int err = errno;
        ::close(Fd);
        RaiseFromErrno(err, path);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(Fd);
        RaiseFromErrno(EISDIR, path);
    }
    if (S_ISREG(st.st_mode)) {
        ByteSize = st.st_size;
        NoteOpened(st);
        ::posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

TDictFile::TDictFile(int fd, std::string name) : Fd(fd), PathName(std::move(name)) {
    struct stat st {};
    if (::fstat(Fd, &st) != 0) {
        RaiseFromErrno(errno, PathName);
    }
    if (S_ISDIR(st.st_mode)) {
        RaiseFromErrno(EISDIR, PathName);
    }
    if (S_ISREG(st.st_mode)) {
        // What is left to read: the descriptor may have been read from.
        const off_t at = ::lseek(Fd, 0, SEEK_CUR);
        ByteSize = at >= 0 && at <= st.st_size ? st.st_size - at : -1;
        NoteOpened(st);
    }
}

void TDictFile::NoteOpened(const struct stat& st) {
    Regular = true;
    OpenedSize = st.st_size;
    OpenedSeconds = st.st_mtim.tv_sec;
    OpenedNanoseconds = st.st_mtim.tv_nsec;
}

bool TDictFile::ChangedSinceOpened() const {
    if (!Regular) {
        return false;
    }
    struct stat st {};
    if (::fstat(Fd, &st) != 0) {
        RaiseFromErrno(errno, PathName);
    }
    return st.st_size != OpenedSize || st.st_mtim.tv_sec != OpenedSeconds ||
           st.st_mtim.tv_nsec != OpenedNanoseconds;
}

TDictFile::TDictFile(const TDictFile& whole, std::int64_t begin, std::int64_t end, bool throughLine)
    : Fd(whole.Fd), ByteSize(end - begin), PathName(whole.PathName), Ranged(true), Offset(begin),
      End(end) {
    if (throughLine && end > begin && end < whole.ByteSize) {
        // Not known until the line feed has been read.
        ByteSize = -1;
        End = whole.ByteSize;
        LineFeedFrom = end - 1;
    }
}

TDictFile::~TDictFile() {
    if (Owned && Fd >= 0) {
        ::close(Fd);
    }
}

std::size_t TDictFile::Read(std::uint8_t* buffer, std::size_t capacity) {
    if (Ranged) {
        capacity = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(capacity), End - Offset));
        if (capacity == 0) {
            return 0;
        }
    }
    for (;;) {
        ssize_t n = Ranged ? ::pread(Fd, buffer, capacity, Offset) : ::read(Fd, buffer, capacity);
        if (n >= 0 && LineFeedFrom >= 0 && Offset + n > LineFeedFrom) {
            const std::int64_t from = std::max<std::int64_t>(LineFeedFrom - Offset, 0);
            const void* lf = std::memchr(buffer + from, '\n', static_cast<std::size_t>(n - from));
            if (lf) {
                n = static_cast<const std::uint8_t*>(lf) - buffer + 1;
                End = Offset + n;
                LineFeedFrom = -1;
            } else {
                LineFeedFrom = Offset + n;
            }
        }
        if (n >= 0 && Ranged) {
            Offset += n;
        }
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            RaiseFromErrno(errno, PathName);
        }
    }
}

// -------------------------------------------------------------- TLineEngine

TLineEngine::TLineEngine(std::string_view sourceWord) {
    std::memset(Counts, 0, sizeof Counts);
    for (unsigned char c : sourceWord) {
        ++Counts[c];
    }
    // A line's text never holds these, whatever the source word says; a zero
    // count sends a line holding them to the byte-by-byte path.
    Counts[CarriageReturn] = 0;
    Counts[CtrlZ] = 0;
    Counts[LineFeed] = 0;
    for (int c = 0; c < 256; ++c) {
        if (Counts[c] > 0) {
            AllowedBytes.Add(static_cast<unsigned char>(c));
        }
        if (Counts[c] == 1) {
            Repeats.Once.Add(static_cast<unsigned char>(c));
        }
        if (Counts[c] > 1) {
            Repeats.More.Add(static_cast<unsigned char>(c));
        }
    }
    AllowedBytes.Add(LineFeed);
    AllowedBytes.Add(CarriageReturn);
    AllowedBytes.Add(CtrlZ);

    constexpr std::uint64_t Outside = std::uint64_t{1} << 63;
    unsigned offset = 0;
    Packed = true;
    PackedOverflow = Outside;
    for (int c = 0; c < 256; ++c) {
        const auto n = static_cast<std::uint64_t>(Counts[c]);
        if (n == 0) {
            PackedWeight[c] = Outside;
            continue;
        }
        // Enough for n, and a top bit that means "more than n".
        const unsigned width = GuardedFieldWidth(n);
        if (offset + width > 62) {
            Packed = false;
            break;
        }
        const std::uint64_t top = std::uint64_t{1} << (width - 1);
        PackedStart |= (top - 1 - n) << offset;
        PackedOverflow |= top << offset;
        PackedWeight[c] = std::uint64_t{1} << offset;
        offset += width;
    }
    PackedWeight[CarriageReturn] = PackedSpecial;
    PackedWeight[CtrlZ] = PackedSpecial;
    // Pads a short line to a fixed length without changing its sum.
    PackedWeight[LineFeed] = 0;
}

void TLineEngine::LimitOutside(const TOutsideLimit& limit) {
    if (limit.Most > TOutsideLimit::MaxMost) {
        return;
    }
    OutsideSet = true;
    OutsideMost = limit.Most;
    OutsideLetters = limit.Letters;
    // The masks never judge these by the set: line breaks end lines, and
    // carriage returns and Ctrl-Z send their lines to the byte-by-byte path.
    OutsideLetters.Add(LineFeed);
    OutsideLetters.Add(CarriageReturn);
    OutsideLetters.Add(CtrlZ);
    const char special[] = {static_cast<char>(CarriageReturn), static_cast<char>(CtrlZ)};
    OutsideCounted = limit.Counted &&
                     ExcessSum.Build(limit.Counts, limit.LetterOf, std::string_view(special, 2));
    // The caller leaves out its own test of the lines: a limit that cannot
    // be counted here must not say it decides.
    if (limit.Decides && !OutsideCounted) {
        throw std::logic_error("an outside limit that decides must be counted");
    }
    OutsideDecides = limit.Decides;
}

// A whole line holding a carriage return or a Ctrl-Z, which only the
// byte-by-byte path judges.
inline void TLineEngine::TestFedLine(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    Feed(p, n);
    if (!HasEnded) {
        EndFedLine(sink);
    }
}

// Whether it is a hit decides only how far the batch moves on: a hit or a
// miss costs the same, whichever comes.
inline void TLineEngine::BatchIf(bool hit, const std::uint8_t* p, std::size_t n, THitSink& sink) {
    Batch[Batched] = std::string_view(reinterpret_cast<const char*>(p), n);
    Batched += hit;
    HitCount += hit;
    if (Batched == HitBatch) {
        FlushHits(sink);
    }
}

// A whole line (without its line feed) that passed the block filter: the
// packed sum when the source word's counts fit in one word, in fixed steps
// for a short line, else the counters.
VORTELLO_ALSO_NEWER_X86 void TLineEngine::TestLine(const std::uint8_t* p, std::size_t n,
                                                   THitSink& sink) {
    if (OutsideCounted && n <= TPackedExcess::MaxLine) {
        TestExcess(p, n, sink);
    } else if (OutsideSet) {
        PassWithinLimit(p, n, sink);
    } else if (Packed && n <= ShortLine) {
        TestShortPacked(p, n, sink);
    } else if (Packed) {
        TestPacked(p, n, sink);
    } else {
        TestCounters(p, n, sink);
    }
}

// Under an outside limit the masks have judged the line, and its own test
// is the caller's: the line goes on as it stands, unless a carriage return
// or a Ctrl-Z in it needs the byte-by-byte path.
inline void TLineEngine::PassWithinLimit(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t Highs = 0x8080808080808080ull;
    // Whether a byte of x is zero; exact once or-ed over the line's words.
    const auto zeroByte = [](std::uint64_t x) { return (x - Ones) & ~x & Highs; };
    std::uint64_t special = 0;
    for (std::size_t i = 0; i < n; i += 8) {
        std::uint64_t word = LoadLittleEndian64(p + i);
        if (n - i < 8) {
            // Past the line: line feeds, which are neither.
            const std::uint64_t keep = (std::uint64_t{1} << (8 * (n - i))) - 1;
            word = (word & keep) | (LineFeeds & ~keep);
        }
        special |= zeroByte(word ^ (Ones * CarriageReturn)) | zeroByte(word ^ (Ones * CtrlZ));
    }
    // A deciding limit sends only lines too long for its sum here: too long
    // to be a hit unless their carriage returns make them shorter.
    if (special) {
        TestFedLine(p, n, sink);
    } else {
        BatchIf((n > 0) & !OutsideDecides, p, n, sink);
    }
}

// Under a counted outside limit: a line whose bytes the word's letters
// leave more than the limit uncovered is no hit, and the others go on as
// they stand; a short line is summed in fixed steps (see TestShortPacked).
// A carriage return or a Ctrl-Z sends the line to the byte-by-byte path.
inline void TLineEngine::TestExcess(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    bool flagged;
    unsigned excess;
    if (ExcessSum.LowOnly() && n <= ShortLine) {
        std::uint64_t sum = ExcessSum.LowStart();
        for (std::size_t h = 0; h < 2; ++h) {
            const std::uint64_t keep = ShortLineKeep[n][h];
            const std::uint64_t word = (LoadLittleEndian64(p + 8 * h) & keep) | (LineFeeds & ~keep);
            for (int b = 0; b < 64; b += 8) {
                sum += ExcessSum.LowWeight(static_cast<std::uint8_t>(word >> b));
            }
        }
        flagged = TPackedExcess::LowFlagged(sum);
        excess = TPackedExcess::LowExcess(sum);
    } else {
        const TPackedExcess::TSum sum = ExcessSum.Sum(p, n);
        flagged = TPackedExcess::Flagged(sum);
        excess = TPackedExcess::Excess(sum);
    }
    if (flagged) {
        TestFedLine(p, n, sink);
    } else {
        BatchIf((excess <= OutsideMost) & (n > 0), p, n, sink);
    }
}

// The packed sum over a line of at most ShortLine bytes, in a fixed number
// of steps whatever its length, so the processor has no loop end to
// mispredict. Bytes past the line count as line feeds, which weigh nothing.
// A field may overflow into its neighbour after its top bit came on, but
// `seen` kept that.
//
// Source word "aab": 'a' gets a 3-bit field starting at 1, 'b' a 2-bit field
// starting at 0 (each starts its top bit's value minus 1 minus the count).
// Line "aba": a: 1 -> 2 -> 3, b: 0 -> 1, no top bit came on: a hit. Line
// "abb": b: 0 -> 1 -> 2 = binary 10, its top bit: no hit.
inline void TLineEngine::TestShortPacked(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    std::uint64_t word[2];
    for (std::size_t h = 0; h < 2; ++h) {
        const std::uint64_t keep = ShortLineKeep[n][h];
        word[h] = (LoadLittleEndian64(p + 8 * h) & keep) | (LineFeeds & ~keep);
    }
    std::uint64_t sum = PackedStart;
    std::uint64_t seen = 0;
    for (int h = 0; h < 2; ++h) {
        for (int b = 0; b < 64; b += 8) {
            sum += PackedWeight[(word[h] >> b) & 0xFF];
            seen |= sum;
        }
    }
    if (seen & PackedSpecial) {
        TestFedLine(p, n, sink);
        return;
    }
    BatchIf(((seen & PackedOverflow) == 0) & (n > 0), p, n, sink);
}

// The packed sum over a longer line, stopping at the first byte that turns
// on a top bit. With source "aab", line "abcab..." stops at 'c': it lies
// outside the source and turns on bit 63.
inline void TLineEngine::TestPacked(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    std::uint64_t sum = PackedStart;
    std::size_t i = 0;
    const std::uint64_t stopBits = PackedOverflow | PackedSpecial;
    for (; i < n; ++i) {
        sum += PackedWeight[p[i]];
        if (sum & stopBits) {
            break;
        }
    }
    if (i == n) {
        BatchIf(n > 0, p, n, sink);
    } else if (p[i] == CarriageReturn || p[i] == CtrlZ) {
        TestFedLine(p, n, sink);
    }
}

// The counters, for a source word whose counts do not fit the packed sum;
// only the counters the line touched are restored. With source "aab" (a = 2,
// b = 1), line "bab" takes b -> 0, a -> 1, b -> -1 and stops: it touched
// three counters, which get their three bytes back.
inline void TLineEngine::TestCounters(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    std::size_t i = 0;
    while (i < n && --Counts[p[i]] >= 0) {
        ++i;
    }
    const bool passed = i == n;
    const std::size_t touched = passed ? n : i + 1;
    for (std::size_t k = 0; k < touched; ++k) {
        ++Counts[p[k]];
    }
    if (passed) {
        BatchIf(n > 0, p, n, sink);
        return;
    }
    if (p[i] == CarriageReturn || p[i] == CtrlZ) {
        TestFedLine(p, n, sink);
    }
}

void TLineEngine::Feed(const std::uint8_t* p, std::size_t n) {
    InLine = true;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t c = p[k];
        if (c == CarriageReturn) {
            continue;
        }
        if (!Started) {
            Started = true;
            if (c == CtrlZ) {
                HasEnded = StoppedAtCtrlZ = true;
                return;
            }
        }
        if (Failed || Truncated) {
            return; // nothing later on this line matters
        }
        if (c == CtrlZ) {
            Truncated = true;
            return;
        }
        if (--Counts[c] < 0) {
            ++Counts[c];
            Failed = true;
            return;
        }
        Text.push_back(static_cast<char>(c));
    }
}

void TLineEngine::FlushHits(THitSink& sink) {
    if (Room) {
        sink.LinesWritten(RoomUsed);
        Room = nullptr;
        RoomUsed = 0;
    }
    if (Batched > 0) {
        sink.Hits(Batch, Batched);
    }
    Batched = 0;
}

// Under a deciding outside limit, whether the fed line's text (which holds
// no carriage return or Ctrl-Z) needs no more blanks than the limit allows.
bool TLineEngine::TextWithinLimit() const {
    const auto* p = reinterpret_cast<const std::uint8_t*>(Text.data());
    return Text.size() <= TPackedExcess::MaxLine &&
           TPackedExcess::Excess(ExcessSum.Sum(p, Text.size())) <= OutsideMost;
}

void TLineEngine::EndFedLine(THitSink& sink) {
    if (!Failed && !Text.empty() && (!OutsideDecides || TextWithinLimit())) {
        // Text changes with the next line: earlier hits go first, this one
        // at once.
        FlushHits(sink);
        ++HitCount;
        sink.Hit(Text);
    }
    for (unsigned char c : Text) {
        ++Counts[c];
    }
    Text.clear();
    InLine = Started = Failed = Truncated = false;
}

namespace {

// TestCandidates found no Ctrl-Z that ends the input.
constexpr std::size_t GoOn = ~std::size_t{0};

// What carries from one block's mask sums into the next block's: the lines
// that go on across the boundary (see CutBlock).
struct TLineCarries {
    bool Bad = false;
    // Per round of CutBlock's outside limit.
    bool Outside[TOutsideLimit::MaxMost] = {};
    bool CtrlZ = false;
    bool Unsure = false;
};

// One block's masks cut to the bytes a call scans, as bits at the line feeds
// that end the lines.
struct TBlockLines {
    std::uint64_t LineFeed;      // every line feed in the part scanned
    std::uint64_t LineFeeds;     // how many
    std::uint64_t CandidateMask; // ending a line worth a closer look
    std::uint64_t Judged;        // ending a line the repeat pass settled
    bool LimitReached;           // the line limit falls in this block
};

// A line is worth a closer look only when no bad byte precedes its line
// feed, except bad bytes after a Ctrl-Z (which ends the line's text). Both
// are found for all lines of a block at once: adding a bit to the run of
// non-line-feed bits above it carries it up to the next line feed.
//
// Bytes "ab\nxb\n" with 'x' bad, bit i for byte i:
//   not line feed   1 1 0 1 1 0
//   bad             0 0 0 1 0 0
//   sum             1 1 0 0 0 1   (the carry from x runs up to the second LF)
// The first line feed keeps a clear sum bit: "ab" is a candidate, "xb" not.
// For "a^Zx\n" the same sum with the Ctrl-Z gives 1 0 0 1; the not-line-feed
// bits it cleared, with the Ctrl-Z itself, are the bytes after the line's
// text, whose badness is ignored. The carries take a line on into the next
// block. No more than limit - lines (at least 1) lines may be scanned.
//
// With outsideMost k, a line may hold k bad bytes: k rounds first drop the
// lowest bad bit of every line. In the sum above, the lowest bad bit of a
// line turns into 0 and carries on, and every later one on that line lands
// on a 0 and stays 1, so `bad & sum` keeps all but the first of each line
// (all of them on a line whose carry came in with an earlier bad bit).
inline TBlockLines CutBlock(const TBlockMasks& m, std::size_t base, std::size_t pos,
                            std::size_t size, std::uint64_t lines, std::uint64_t limit,
                            bool repeatMasks, unsigned outsideMost, TLineCarries& carry) {
    const unsigned first = base < pos ? static_cast<unsigned>(pos - base) : 0;
    const unsigned last =
        size - base < BlockBytes ? static_cast<unsigned>(size - base) : BlockBytes;
    std::uint64_t valid = LowBits(last) & ~LowBits(first);
    TBlockLines block;
    block.LineFeed = m.LineFeed & valid;
    block.LineFeeds = ~valid ? PopCount(block.LineFeed) : m.LineFeeds;
    const std::uint64_t wanted = limit - lines;
    block.LimitReached = block.LineFeeds >= wanted;
    if (block.LimitReached) {
        // Keep the first `wanted` line feeds and the bytes up to the last.
        block.LineFeeds = wanted;
        std::uint64_t keep = block.LineFeed;
        for (std::uint64_t k = 1; k < wanted; ++k) {
            keep &= keep - 1;
        }
        const unsigned lastLf = static_cast<unsigned>(__builtin_ctzll(keep));
        valid &= LowBits(lastLf + 1);
        block.LineFeed &= valid;
    }
    const std::uint64_t ctrlZ = m.CtrlZ & valid;
    const std::uint64_t bad = m.Bad & valid;
    const std::uint64_t notLf = ~block.LineFeed;

    const std::uint64_t zSum = AddWithCarry(notLf, ctrlZ, carry.CtrlZ, carry.CtrlZ);
    const std::uint64_t afterCtrlZ = (notLf & ~zSum) | ctrlZ;
    std::uint64_t counted = bad & ~afterCtrlZ;
    for (unsigned round = 0; round < outsideMost; ++round) {
        counted &= AddWithCarry(notLf, counted, carry.Outside[round], carry.Outside[round]);
    }
    const std::uint64_t badSum = AddWithCarry(notLf, counted, carry.Bad, carry.Bad);
    block.CandidateMask = block.LineFeed & ~badSum;
    // Lines the repeat pass fully judged: no unsure byte on them.
    block.Judged = 0;
    if (repeatMasks) {
        const std::uint64_t unsureSum =
            AddWithCarry(notLf, m.Unsure & valid, carry.Unsure, carry.Unsure);
        block.Judged = block.LineFeed & ~unsureSum;
    }
    return block;
}

} // namespace

// The rest of a line begun in an earlier buffer, fed byte by byte, up to
// its line feed or to the end of the data. Returns where the scan goes on:
// past the line feed, or at it when a Ctrl-Z ended the input there.
inline std::size_t TLineEngine::EndCarriedLine(const std::uint8_t* data, std::size_t size,
                                               std::size_t pos, THitSink& sink) {
    const void* lf = std::memchr(data + pos, LineFeed, size - pos);
    if (!lf) {
        Feed(data + pos, size - pos);
        return size;
    }
    const auto end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data);
    Feed(data + pos, end - pos);
    if (HasEnded) {
        return end;
    }
    ++LineCount;
    EndFedLine(sink);
    return end + 1;
}

// The candidate lines of the block at data + base (their line feeds; see
// CutBlock), each from the byte after the line feed before it (or lineStart,
// for the first) to its own; a judged one is a hit as it stands. Returns
// GoOn, or the start of the line where a Ctrl-Z ended the input.
inline std::size_t TLineEngine::TestCandidates(const std::uint8_t* data, std::size_t base,
                                               std::size_t lineStart, std::uint64_t lineFeed,
                                               std::uint64_t candidates, std::uint64_t judged,
                                               THitSink& sink) {
    while (candidates) {
        const unsigned j = static_cast<unsigned>(__builtin_ctzll(candidates));
        candidates &= candidates - 1;
        const std::uint64_t before = lineFeed & LowBits(j);
        const std::size_t start = before ? base + HighestBit(before) + 1 : lineStart;
        const std::size_t n = base + j - start;
        if ((judged >> j) & 1) {
            BatchIf(n > 0, data + start, n, sink);
            continue;
        }
        TestLine(data + start, n, sink);
        if (HasEnded) {
            LineCount += PopCount(before);
            return start;
        }
    }
    return GoOn;
}

// The lines of the block at data + base ending at the line feeds in hits,
// written to a sink that takes line bytes as one compressed copy of the
// block's bytes; the first line starts at lineStart, perhaps in an earlier
// block, and the others after a line feed of the block.
void TLineEngine::WriteBlockLines(const std::uint8_t* data, std::size_t base, std::size_t lineStart,
                                  std::uint64_t lineFeed, std::uint64_t hits,
                                  std::size_t roomNeeded, THitSink& sink) {
    // Earlier hits go first.
    if (Batched > 0) {
        FlushHits(sink);
    }
    if (!Room) {
        Room = sink.LineRoom(roomNeeded);
    }
    const std::uint64_t first = lineFeed & (0 - lineFeed);
    std::uint64_t firstLine = 0;
    char* to = Room + RoomUsed;
    if (hits & first) {
        // A judged line is shorter than ShortLine: its bytes in earlier
        // blocks take one fixed copy, those in this one are kept.
        const std::size_t before = lineStart < base ? base - lineStart : 0;
        std::memcpy(to, data + lineStart, ShortLine);
        to += before;
        const std::size_t from = lineStart < base ? 0 : lineStart - base;
        firstLine = (first | (first - 1)) & ~LowBits(static_cast<unsigned>(from));
    }
    to += Compress(data + base, lineFeed, hits & ~first, firstLine,
                   reinterpret_cast<std::uint8_t*>(to));
    RoomUsed = static_cast<std::size_t>(to - Room);
    HitCount += PopCount(hits);
}

// Whole lines, a block at a time: the block masks pick the candidate lines,
// and only those are tested.
VORTELLO_ALSO_NEWER_X86 std::size_t
TLineEngine::RunLines(const std::uint8_t* data, std::size_t size, const TBlockMasks* masks,
                      std::size_t pos, std::uint64_t maxLines, THitSink& sink, bool repeatMasks) {
    if (HasEnded || maxLines == 0 || pos >= size) {
        return pos;
    }
    if (!masks) {
        // Within one line, which goes on in the next buffer.
        Feed(data + pos, size - pos);
        return size;
    }
    const std::uint64_t limit = LineCount + maxLines;
    if (InLine) {
        pos = EndCarriedLine(data, size, pos, sink);
        if (HasEnded || pos == size || LineCount == limit) {
            return pos;
        }
    }

    std::size_t lineStart = pos;
    TLineCarries carry;
    const bool lineBytes = repeatMasks && sink.TakesLineBytes();
    if (lineBytes && !Compress) {
        Compress = CompressLinesFunction();
    }
    // Written lines never hold more than the bytes scanned, plus the fixed
    // copy of a first line and a compressed block's slack.
    const std::size_t roomNeeded = size - pos + ShortLine + 2 * BlockBytes;
    for (std::size_t base = pos & ~(BlockBytes - 1); base < size; base += BlockBytes) {
        const TBlockLines block = CutBlock(masks[base / BlockBytes], base, pos, size, LineCount,
                                           limit, repeatMasks, OutsideMost, carry);
        if (block.CandidateMask) {
            ++CandidateCount;
            // When the repeat pass judged every candidate line of the block,
            // the hits among them are written in one go.
            if (lineBytes && (block.CandidateMask & ~block.Judged) == 0 && !block.LimitReached) {
                // An empty line is never a hit.
                std::uint64_t hits = block.CandidateMask & ~(block.LineFeed << 1);
                if (lineStart == base + static_cast<std::size_t>(__builtin_ctzll(block.LineFeed))) {
                    hits &= ~(block.LineFeed & (0 - block.LineFeed));
                }
                if (hits) {
                    WriteBlockLines(data, base, lineStart, block.LineFeed, hits, roomNeeded, sink);
                }
            } else {
                const std::size_t endedAt = TestCandidates(data, base, lineStart, block.LineFeed,
                                                           block.CandidateMask, block.Judged, sink);
                if (endedAt != GoOn) {
                    return endedAt;
                }
            }
        }
        LineCount += block.LineFeeds;
        if (block.LineFeed) {
            lineStart = base + HighestBit(block.LineFeed) + 1;
        }
        if (block.LimitReached) {
            return lineStart;
        }
    }
    if (lineStart < size) {
        Feed(data + lineStart, size - lineStart);
    }
    return size;
}

std::size_t TLineEngine::Run(const std::uint8_t* data, std::size_t size, const TBlockMasks* masks,
                             std::size_t pos, std::uint64_t maxLines, THitSink& sink,
                             bool repeatMasks) {
    // The batch points into data, which the caller may overwrite afterwards.
    const std::size_t end = RunLines(data, size, masks, pos, maxLines, sink, repeatMasks);
    FlushHits(sink);
    return end;
}

void TLineEngine::Finish(THitSink& sink) {
    if (HasEnded) {
        return;
    }
    if (Started) {
        ++LineCount;
        EndFedLine(sink);
    } else {
        // Only carriage returns after the last line feed: no line.
        InLine = false;
    }
    HasEnded = true;
}

void TLineEngine::Restart() {
    // A line cut off mid-way still holds its letters.
    for (unsigned char c : Text) {
        ++Counts[c];
    }
    Text.clear();
    InLine = Started = Failed = Truncated = false;
    HasEnded = StoppedAtCtrlZ = false;
    LineCount = HitCount = 0;
    Batched = 0;
    Room = nullptr;
    RoomUsed = 0;
}

// ------------------------------------------------------------- TWordScanner

// The bytes before the buffer, the buffer with the bytes the scan may read
// past it, and its masks, in one allocation (one huge page for a buffer of
// the usual size).
TWordScanner::TWordScanner(std::string_view sourceWord, TDictFile& file, std::size_t bufferSize)
    : File(&file), Engine(sourceWord),
      Capacity((std::max<std::size_t>(bufferSize, 1) + BlockBytes - 1) & ~(BlockBytes - 1)),
      Allocation(AllocateLarge(BlockBytes + Capacity + ReadPastEnd +
                               Capacity / BlockBytes * sizeof(TBlockMasks))),
      Buffer(Allocation.get() + BlockBytes),
      Masks(reinterpret_cast<TBlockMasks*>(Buffer + Capacity + ReadPastEnd)) {
    static_assert((BlockBytes + ReadPastEnd) % alignof(TBlockMasks) == 0);
    std::uninitialized_default_construct_n(Masks, Capacity / BlockBytes);
    std::memset(Allocation.get(), 0, BlockBytes);
}

void TWordScanner::Restart(TDictFile& file) {
    File = &file;
    Engine.Restart();
    ByteSize = Pos = 0;
    ReadByteCount = 0;
    AtEnd = false;
}

bool TWordScanner::Scan(std::uint64_t maxLines, THitSink& sink, std::uint64_t maxBytes) {
    // No limit for a maxLines of ~0, even when lines were read before.
    const std::uint64_t limit = std::min(maxLines, ~Engine.Lines()) + Engine.Lines();
    const std::uint64_t bytesBefore = ReadByteCount;
    while (!Engine.Ended()) {
        if (Engine.Lines() >= limit) {
            return true;
        }
        if (Pos == ByteSize) {
            if (AtEnd) {
                Engine.Finish(sink);
                break;
            }
            if (ReadByteCount - bytesBefore >= maxBytes) {
                return true;
            }
            ByteSize = File->Read(Buffer, Capacity);
            Pos = 0;
            ReadByteCount += ByteSize;
            if (ByteSize == 0) {
                AtEnd = true;
                continue;
            }
            // A buffer inside a long line needs no masks: its bytes are only
            // fed to that line, which is far cheaper than classifying them.
            LineFeedFree = !std::memchr(Buffer, LineFeed, ByteSize);
            if (LineFeedFree) {
                continue;
            }
            // The last block is read whole; its bytes past ByteSize are ignored.
            const std::size_t blocks = (ByteSize + BlockBytes - 1) / BlockBytes;
            std::memset(Buffer + ByteSize, 0, blocks * BlockBytes + ReadPastEnd - ByteSize);
            // When the last buffer left lines to the letter test in many of
            // its blocks, the repeat pass settles most of them for a little
            // more vector work. A buffer much shorter than a full one (the
            // tail of a split scan's segment) tells too little, and leaves
            // the choice as it was.
            const std::uint64_t candidates = Engine.Candidates() - CandidatesBefore;
            CandidatesBefore = Engine.Candidates();
            if (4 * BlocksBefore >= Capacity / BlockBytes) {
                WantRepeats = candidates * 2 >= BlocksBefore;
            }
            BlocksBefore = blocks;
            // The repeat pass judges by the word's own letters, which an
            // outside limit replaces.
            RepeatMasks = WantRepeats && !Engine.OutsideLimited();
            if (RepeatMasks) {
                ClassifyBlocksRepeats(Buffer, blocks, Engine.Allowed(), Engine.RepeatSets(), Masks);
            } else {
                ClassifyBlocks(Buffer, blocks, Engine.MaskLetters(), Masks);
            }
        }
        Pos = Engine.Run(Buffer, ByteSize, LineFeedFree ? nullptr : Masks, Pos,
                         limit - Engine.Lines(), sink, RepeatMasks);
    }
    return false;
}

// ---------------------------------------------------------------- THitLines

void THitLines::Hits(const std::string_view* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Put(words[i], true);
    }
}

char* THitLines::LineRoom(std::size_t n) {
    if (Capacity - Used < n) {
        Grow(std::max(2 * Capacity, Used + n));
    }
    return Data() + Used;
}

void THitLines::Put(std::string_view word, bool padded) {
    const std::size_t n = word.size();
    if (Capacity - Used < n + 16) {
        Grow(std::max(2 * Capacity, Used + n + 16));
    }
    char* to = Data() + Used;
    std::memcpy(to, word.data(), padded && n <= 16 ? 16 : n);
    to[n] = '\n';
    Used += n + 1;
}

// A buffer with many hits becomes large (huge pages), one with few stays
// small: buffers are not held at the size of their largest possible need.
void THitLines::Grow(std::size_t capacity) {
    TLargeBuffer bigger = AllocateLarge(capacity, &capacity);
    if (Used > 0) {
        std::memcpy(bigger.get(), Buffer.get(), Used);
    }
    Buffer = std::move(bigger);
    Capacity = capacity;
}
