#include "search/DictScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "search/InOutError.h"
#include "search/ScanConstants.h"

namespace {

// Bytes past the data the scanner may read (never use).
constexpr std::size_t kReadPastEnd = kBlockBytes;
// In the packed test: the line holds a byte the packed sum cannot judge.
constexpr std::uint64_t kPackedSpecial = std::uint64_t{1} << 62;
constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Aull;

// kShortLineKeep[n]: the bits of the first n bytes of a 16-byte load, as two
// little-endian words.
struct TKeepMasks {
    std::uint64_t masks[kShortLine + 1][2];
    constexpr TKeepMasks() : masks() {
        for (std::size_t n = 0; n <= kShortLine; ++n) {
            for (std::size_t h = 0; h < 2; ++h) {
                const std::size_t bytes = n > 8 * h ? n - 8 * h : 0;
                masks[n][h] =
                    bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
            }
        }
    }
    const std::uint64_t* operator[](std::size_t n) const { return masks[n]; }
};
constexpr TKeepMasks kShortLineKeep;

inline std::uint64_t LowBits(unsigned n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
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

TDictFile::TDictFile(const std::string& path) : owned_(true), name_(path) {
    do
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        RaiseFromErrno(errno, path);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(fd_);
        RaiseFromErrno(err, path);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd_);
        RaiseFromErrno(EISDIR, path);
    }
    if (S_ISREG(st.st_mode)) {
        size_ = st.st_size;
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
}

TDictFile::TDictFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        RaiseFromErrno(errno, name_);
    if (S_ISDIR(st.st_mode))
        RaiseFromErrno(EISDIR, name_);
    if (S_ISREG(st.st_mode)) {
        // What is left to read: the descriptor may have been read from.
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        size_ = at >= 0 && at <= st.st_size ? st.st_size - at : -1;
    }
}

TDictFile::TDictFile(const TDictFile& whole, std::int64_t begin, std::int64_t end, bool throughLine)
    : fd_(whole.fd_), size_(end - begin), name_(whole.name_), ranged_(true), offset_(begin),
      end_(end) {
    if (throughLine && end > begin && end < whole.size_) {
        // Not known until the line feed has been read.
        size_ = -1;
        end_ = whole.size_;
        lineFeedFrom_ = end - 1;
    }
}

TDictFile::~TDictFile() {
    if (owned_ && fd_ >= 0)
        ::close(fd_);
}

std::size_t TDictFile::Read(std::uint8_t* buffer, std::size_t capacity) {
    if (ranged_) {
        capacity = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(capacity), end_ - offset_));
        if (capacity == 0)
            return 0;
    }
    for (;;) {
        ssize_t n =
            ranged_ ? ::pread(fd_, buffer, capacity, offset_) : ::read(fd_, buffer, capacity);
        if (n >= 0 && lineFeedFrom_ >= 0 && offset_ + n > lineFeedFrom_) {
            const std::int64_t from = std::max<std::int64_t>(lineFeedFrom_ - offset_, 0);
            const void* lf = std::memchr(buffer + from, '\n', static_cast<std::size_t>(n - from));
            if (lf) {
                n = static_cast<const std::uint8_t*>(lf) - buffer + 1;
                end_ = offset_ + n;
                lineFeedFrom_ = -1;
            } else {
                lineFeedFrom_ = offset_ + n;
            }
        }
        if (n >= 0 && ranged_)
            offset_ += n;
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            RaiseFromErrno(errno, name_);
    }
}

// -------------------------------------------------------------- TLineEngine

TLineEngine::TLineEngine(std::string_view sourceWord) {
    std::memset(counts_, 0, sizeof counts_);
    for (unsigned char c : sourceWord)
        ++counts_[c];
    // A line's text never holds these, whatever the source word says; a zero
    // count sends a line holding them to the byte-by-byte path.
    counts_[kCarriageReturn] = 0;
    counts_[kCtrlZ] = 0;
    counts_[kLineFeed] = 0;
    for (int c = 0; c < 256; ++c) {
        if (counts_[c] > 0)
            allowed_.Add(static_cast<unsigned char>(c));
        if (counts_[c] == 1)
            repeatSets_.once.Add(static_cast<unsigned char>(c));
        if (counts_[c] > 1)
            repeatSets_.more.Add(static_cast<unsigned char>(c));
    }
    allowed_.Add(kLineFeed);
    allowed_.Add(kCarriageReturn);
    allowed_.Add(kCtrlZ);

    constexpr std::uint64_t kOutside = std::uint64_t{1} << 63;
    unsigned offset = 0;
    packed_ = true;
    packedOverflow_ = kOutside;
    for (int c = 0; c < 256; ++c) {
        const auto n = static_cast<std::uint64_t>(counts_[c]);
        if (n == 0) {
            packedWeight_[c] = kOutside;
            continue;
        }
        // Width: enough for n plus a top bit that means "more than n".
        unsigned width = 1;
        while ((std::uint64_t{1} << (width - 1)) - 1 < n)
            ++width;
        if (offset + width > 62) {
            packed_ = false;
            break;
        }
        const std::uint64_t top = std::uint64_t{1} << (width - 1);
        packedStart_ |= (top - 1 - n) << offset;
        packedOverflow_ |= top << offset;
        packedWeight_[c] = std::uint64_t{1} << offset;
        offset += width;
    }
    packedWeight_[kCarriageReturn] = kPackedSpecial;
    packedWeight_[kCtrlZ] = kPackedSpecial;
    // Pads a short line to a fixed length without changing its sum.
    packedWeight_[kLineFeed] = 0;
}

// A whole line holding a carriage return or a Ctrl-Z, which only the
// byte-by-byte path judges.
inline void TLineEngine::TestFedLine(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    Feed(p, n);
    if (!ended_)
        EndFedLine(sink);
}

// Whether it is a hit decides only how far the batch moves on: a hit or a
// miss costs the same, whichever comes.
inline void TLineEngine::BatchIf(bool hit, const std::uint8_t* p, std::size_t n, THitSink& sink) {
    batch_[batched_] = std::string_view(reinterpret_cast<const char*>(p), n);
    batched_ += hit;
    hits_ += hit;
    if (batched_ == kHitBatch)
        FlushHits(sink);
}

// A whole line (without its line feed) that passed the block filter: the
// packed sum when the source word's counts fit in one word, in fixed steps
// for a short line, else the counters.
void TLineEngine::TestLine(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    if (packed_ && n <= kShortLine)
        TestShortPacked(p, n, sink);
    else if (packed_)
        TestPacked(p, n, sink);
    else
        TestCounters(p, n, sink);
}

// The packed sum over a line of at most kShortLine bytes, in a fixed number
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
        const std::uint64_t keep = kShortLineKeep[n][h];
        word[h] = (LoadLittleEndian64(p + 8 * h) & keep) | (kLineFeeds & ~keep);
    }
    std::uint64_t sum = packedStart_;
    std::uint64_t seen = 0;
    for (int h = 0; h < 2; ++h) {
        for (int b = 0; b < 64; b += 8) {
            sum += packedWeight_[(word[h] >> b) & 0xFF];
            seen |= sum;
        }
    }
    if (seen & kPackedSpecial) {
        TestFedLine(p, n, sink);
        return;
    }
    BatchIf(((seen & packedOverflow_) == 0) & (n > 0), p, n, sink);
}

// The packed sum over a longer line, stopping at the first byte that turns
// on a top bit. With source "aab", line "abcab..." stops at 'c': it lies
// outside the source and turns on bit 63.
inline void TLineEngine::TestPacked(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    std::uint64_t sum = packedStart_;
    std::size_t i = 0;
    const std::uint64_t stopBits = packedOverflow_ | kPackedSpecial;
    for (; i < n; ++i) {
        sum += packedWeight_[p[i]];
        if (sum & stopBits)
            break;
    }
    if (i == n) {
        BatchIf(n > 0, p, n, sink);
    } else if (p[i] == kCarriageReturn || p[i] == kCtrlZ) {
        TestFedLine(p, n, sink);
    }
}

// The counters, for a source word whose counts do not fit the packed sum;
// only the counters the line touched are restored. With source "aab" (a = 2,
// b = 1), line "bab" takes b -> 0, a -> 1, b -> -1 and stops: it touched
// three counters, which get their three bytes back.
inline void TLineEngine::TestCounters(const std::uint8_t* p, std::size_t n, THitSink& sink) {
    std::size_t i = 0;
    while (i < n && --counts_[p[i]] >= 0)
        ++i;
    const bool passed = i == n;
    const std::size_t touched = passed ? n : i + 1;
    for (std::size_t k = 0; k < touched; ++k)
        ++counts_[p[k]];
    if (passed) {
        BatchIf(n > 0, p, n, sink);
        return;
    }
    if (p[i] == kCarriageReturn || p[i] == kCtrlZ) {
        TestFedLine(p, n, sink);
    }
}

void TLineEngine::Feed(const std::uint8_t* p, std::size_t n) {
    inLine_ = true;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t c = p[k];
        if (c == kCarriageReturn)
            continue;
        if (!started_) {
            started_ = true;
            if (c == kCtrlZ) {
                ended_ = endedAtCtrlZ_ = true;
                return;
            }
        }
        if (failed_ || truncated_)
            return; // nothing later on this line matters
        if (c == kCtrlZ) {
            truncated_ = true;
            return;
        }
        if (--counts_[c] < 0) {
            ++counts_[c];
            failed_ = true;
            return;
        }
        text_.push_back(static_cast<char>(c));
    }
}

void TLineEngine::FlushHits(THitSink& sink) {
    if (batched_ > 0)
        sink.Hits(batch_, batched_);
    batched_ = 0;
}

void TLineEngine::EndFedLine(THitSink& sink) {
    if (!failed_ && !text_.empty()) {
        // text_ changes with the next line: earlier hits go first, this one
        // at once.
        FlushHits(sink);
        ++hits_;
        sink.Hit(text_);
    }
    for (unsigned char c : text_)
        ++counts_[c];
    text_.clear();
    inLine_ = started_ = failed_ = truncated_ = false;
}

std::size_t TLineEngine::Run(const std::uint8_t* data, std::size_t size, const TBlockMasks* masks,
                             std::size_t pos, std::uint64_t maxLines, THitSink& sink,
                             bool repeatMasks) {
    // The batch points into data, which the caller may overwrite afterwards.
    const std::size_t end = RunLines(data, size, masks, pos, maxLines, sink, repeatMasks);
    FlushHits(sink);
    return end;
}

namespace {

// TestCandidates found no Ctrl-Z that ends the input.
constexpr std::size_t kGoOn = ~std::size_t{0};

// What carries from one block's mask sums into the next block's: the lines
// that go on across the boundary (see CutBlock).
struct TLineCarries {
    bool bad = false;
    bool ctrlZ = false;
    bool unsure = false;
};

// One block's masks cut to the bytes a call scans, as bits at the line feeds
// that end the lines.
struct TBlockLines {
    std::uint64_t lineFeed;   // every line feed in the part scanned
    std::uint64_t lineFeeds;  // how many
    std::uint64_t candidates; // ending a line worth a closer look
    std::uint64_t judged;     // ending a line the repeat pass settled
    bool limitReached;        // the line limit falls in this block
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
inline TBlockLines CutBlock(const TBlockMasks& m, std::size_t base, std::size_t pos,
                            std::size_t size, std::uint64_t lines, std::uint64_t limit,
                            bool repeatMasks, TLineCarries& carry) {
    const unsigned first = base < pos ? static_cast<unsigned>(pos - base) : 0;
    const unsigned last =
        size - base < kBlockBytes ? static_cast<unsigned>(size - base) : kBlockBytes;
    std::uint64_t valid = LowBits(last) & ~LowBits(first);
    TBlockLines block;
    block.lineFeed = m.lineFeed & valid;
    block.lineFeeds =
        ~valid ? static_cast<std::uint64_t>(__builtin_popcountll(block.lineFeed)) : m.lineFeeds;
    const std::uint64_t wanted = limit - lines;
    block.limitReached = block.lineFeeds >= wanted;
    if (block.limitReached) {
        // Keep the first `wanted` line feeds and the bytes up to the last.
        block.lineFeeds = wanted;
        std::uint64_t keep = block.lineFeed;
        for (std::uint64_t k = 1; k < wanted; ++k)
            keep &= keep - 1;
        const unsigned lastLf = static_cast<unsigned>(__builtin_ctzll(keep));
        valid &= LowBits(lastLf + 1);
        block.lineFeed &= valid;
    }
    const std::uint64_t ctrlZ = m.ctrlZ & valid;
    const std::uint64_t bad = m.bad & valid;
    const std::uint64_t notLf = ~block.lineFeed;

    const std::uint64_t zSum = AddWithCarry(notLf, ctrlZ, carry.ctrlZ, carry.ctrlZ);
    const std::uint64_t afterCtrlZ = (notLf & ~zSum) | ctrlZ;
    const std::uint64_t badSum = AddWithCarry(notLf, bad & ~afterCtrlZ, carry.bad, carry.bad);
    block.candidates = block.lineFeed & ~badSum;
    // Lines the repeat pass fully judged: no unsure byte on them.
    block.judged = 0;
    if (repeatMasks) {
        const std::uint64_t unsureSum =
            AddWithCarry(notLf, m.unsure & valid, carry.unsure, carry.unsure);
        block.judged = block.lineFeed & ~unsureSum;
    }
    return block;
}

} // namespace

// The rest of a line begun in an earlier buffer, fed byte by byte, up to
// its line feed or to the end of the data. Returns where the scan goes on:
// past the line feed, or at it when a Ctrl-Z ended the input there.
inline std::size_t TLineEngine::EndCarriedLine(const std::uint8_t* data, std::size_t size,
                                               std::size_t pos, THitSink& sink) {
    const void* lf = std::memchr(data + pos, kLineFeed, size - pos);
    if (!lf) {
        Feed(data + pos, size - pos);
        return size;
    }
    const auto end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data);
    Feed(data + pos, end - pos);
    if (ended_)
        return end;
    ++lines_;
    EndFedLine(sink);
    return end + 1;
}

// The candidate lines of the block at data + base (their line feeds; see
// CutBlock), each from the byte after the line feed before it (or lineStart,
// for the first) to its own; a judged one is a hit as it stands. Returns
// kGoOn, or the start of the line where a Ctrl-Z ended the input.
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
        if (ended_) {
            lines_ += static_cast<std::uint64_t>(__builtin_popcountll(before));
            return start;
        }
    }
    return kGoOn;
}

// Whole lines, a block at a time: the block masks pick the candidate lines,
// and only those are tested.
std::size_t TLineEngine::RunLines(const std::uint8_t* data, std::size_t size,
                                  const TBlockMasks* masks, std::size_t pos, std::uint64_t maxLines,
                                  THitSink& sink, bool repeatMasks) {
    if (ended_ || maxLines == 0 || pos >= size)
        return pos;
    if (!masks) {
        // Within one line, which goes on in the next buffer.
        Feed(data + pos, size - pos);
        return size;
    }
    const std::uint64_t limit = lines_ + maxLines;
    if (inLine_) {
        pos = EndCarriedLine(data, size, pos, sink);
        if (ended_ || pos == size || lines_ == limit)
            return pos;
    }

    std::size_t lineStart = pos;
    TLineCarries carry;
    for (std::size_t base = pos & ~(kBlockBytes - 1); base < size; base += kBlockBytes) {
        const TBlockLines block =
            CutBlock(masks[base / kBlockBytes], base, pos, size, lines_, limit, repeatMasks, carry);
        if (block.candidates) {
            ++candidates_;
            const std::size_t endedAt = TestCandidates(data, base, lineStart, block.lineFeed,
                                                       block.candidates, block.judged, sink);
            if (endedAt != kGoOn)
                return endedAt;
        }
        lines_ += block.lineFeeds;
        if (block.lineFeed)
            lineStart = base + HighestBit(block.lineFeed) + 1;
        if (block.limitReached)
            return lineStart;
    }
    if (lineStart < size)
        Feed(data + lineStart, size - lineStart);
    return size;
}

void TLineEngine::Finish(THitSink& sink) {
    if (ended_)
        return;
    if (started_) {
        ++lines_;
        EndFedLine(sink);
    } else {
        // Only carriage returns after the last line feed: no line.
        inLine_ = false;
    }
    ended_ = true;
}

void TLineEngine::Restart() {
    // A line cut off mid-way still holds its letters.
    for (unsigned char c : text_)
        ++counts_[c];
    text_.clear();
    inLine_ = started_ = failed_ = truncated_ = false;
    ended_ = endedAtCtrlZ_ = false;
    lines_ = hits_ = 0;
    batched_ = 0;
}

// ------------------------------------------------------------- TWordScanner

TWordScanner::TWordScanner(std::string_view sourceWord, TDictFile& file, std::size_t bufferSize)
    : file_(&file), engine_(sourceWord),
      capacity_((std::max<std::size_t>(bufferSize, 1) + kBlockBytes - 1) & ~(kBlockBytes - 1)),
      allocation_(static_cast<std::uint8_t*>(
          std::aligned_alloc(kBlockBytes, kBlockBytes + capacity_ + kReadPastEnd))),
      buffer_(allocation_ ? allocation_ + kBlockBytes : nullptr),
      masks_(new TBlockMasks[capacity_ / kBlockBytes]) {
    if (!allocation_)
        throw std::bad_alloc();
    std::memset(allocation_, 0, kBlockBytes);
}

TWordScanner::~TWordScanner() {
    std::free(allocation_);
}

void TWordScanner::Restart(TDictFile& file) {
    file_ = &file;
    engine_.Restart();
    size_ = pos_ = 0;
    bytesRead_ = 0;
    atEnd_ = false;
}

bool TWordScanner::Scan(std::uint64_t maxLines, THitSink& sink, std::uint64_t maxBytes) {
    // No limit for a maxLines of ~0, even when lines were read before.
    const std::uint64_t limit = std::min(maxLines, ~engine_.Lines()) + engine_.Lines();
    const std::uint64_t bytesBefore = bytesRead_;
    while (!engine_.Ended()) {
        if (engine_.Lines() >= limit)
            return true;
        if (pos_ == size_) {
            if (atEnd_) {
                engine_.Finish(sink);
                break;
            }
            if (bytesRead_ - bytesBefore >= maxBytes)
                return true;
            size_ = file_->Read(buffer_, capacity_);
            pos_ = 0;
            bytesRead_ += size_;
            if (size_ == 0) {
                atEnd_ = true;
                continue;
            }
            // A buffer inside a long line needs no masks: its bytes are only
            // fed to that line, which is far cheaper than classifying them.
            lineFeedFree_ = !std::memchr(buffer_, kLineFeed, size_);
            if (lineFeedFree_)
                continue;
            // The last block is read whole; its bytes past size_ are ignored.
            const std::size_t blocks = (size_ + kBlockBytes - 1) / kBlockBytes;
            std::memset(buffer_ + size_, 0, blocks * kBlockBytes + kReadPastEnd - size_);
            // When the last buffer left lines to the letter test in many of
            // its blocks, the repeat pass settles most of them for a little
            // more vector work.
            const std::uint64_t candidates = engine_.Candidates() - candidatesBefore_;
            candidatesBefore_ = engine_.Candidates();
            repeatMasks_ = candidates * 2 >= blocks;
            if (repeatMasks_)
                ClassifyBlocksRepeats(buffer_, blocks, engine_.Allowed(), engine_.RepeatSets(),
                                      masks_.get());
            else
                ClassifyBlocks(buffer_, blocks, engine_.Allowed(), masks_.get());
        }
        pos_ = engine_.Run(buffer_, size_, lineFeedFree_ ? nullptr : masks_.get(), pos_,
                           limit - engine_.Lines(), sink, repeatMasks_);
    }
    return false;
}

