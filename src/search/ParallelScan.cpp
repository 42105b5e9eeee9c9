#include "search/ParallelScan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vortello {

namespace {

// Collects hits, each followed by LF, in a buffer that only grows.
class TAppendSink : public THitSink {
  public:
    explicit TAppendSink(std::size_t expected) { Grow(expected + 16); }
    // Empties it for reuse, with room for at least expected bytes.
    void Clear(std::size_t expected) {
        used_ = 0;
        if (capacity_ < expected + 16)
            Grow(expected + 16);
    }
    void Hit(std::string_view word) override { Put(word, false); }
    void Hits(const std::string_view* words, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i)
            Put(words[i], true);
    }
    std::string_view Text() const { return std::string_view(buffer_.get(), used_); }

  private:
    // padded: 16 bytes past the word are readable, so a short word (most
    // are) takes one fixed-size copy.
    void Put(std::string_view word, bool padded) {
        const std::size_t n = word.size();
        if (capacity_ - used_ < n + 16)
            Grow(std::max(2 * capacity_, used_ + n + 16));
        char* to = buffer_.get() + used_;
        if (padded && n <= 16)
            std::memcpy(to, word.data(), 16);
        else
            std::memcpy(to, word.data(), n);
        to[n] = '\n';
        used_ += n + 1;
    }
    void Grow(std::size_t capacity) {
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (used_ > 0)
            std::memcpy(bigger.get(), buffer_.get(), used_);
        buffer_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// How much a worker reads between two looks at whether the scan was ended.
constexpr std::uint64_t kCancelCheckBytes = 4 << 20;

struct TSegment {
    std::unique_ptr<TAppendSink> hits;
    std::uint64_t hitCount = 0;
    std::int64_t bytes = 0;
    bool endedAtCtrlZ = false;
    std::exception_ptr error;
    bool done = false;
};

} // namespace

std::int64_t FirstLineStartIn(const TDictFile& file, std::int64_t from, std::int64_t to) {
    to = std::min(to, file.Size());
    if (from >= to)
        return -1;
    if (from <= 0)
        return 0;
    // A line starts at p when the byte before it is a line feed.
    TDictFile view(file, from - 1, to - 1);
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::int64_t at = from - 1;
    for (;;) {
        const std::size_t n = view.Read(buffer.data(), buffer.size());
        if (n == 0)
            return -1;
        const void* lf = std::memchr(buffer.data(), '\n', n);
        if (lf)
            return at + (static_cast<const std::uint8_t*>(lf) - buffer.data()) + 1;
        at += static_cast<std::int64_t>(n);
    }
}

TParallelScan::TParallelScan(std::string_view sourceWord, const TDictFile& file, TOptions options)
    : source_(sourceWord), file_(file), options_(options) {
    options_.workers = std::max(1u, options_.workers);
    options_.segmentBytes = std::max<std::int64_t>(1, options_.segmentBytes);
}

std::uint64_t TParallelScan::Run(const std::function<void(std::string_view)>& consume,
                                 const std::function<void(std::int64_t)>& progress) {
    const std::int64_t size = file_.Size();
    const std::int64_t segmentBytes = options_.segmentBytes;
    const std::int64_t count = size / segmentBytes + (size % segmentBytes != 0);
    // Segments waiting to be written hold memory; a few ahead keep every
    // worker busy without letting the finished ones pile up. Segment k lives
    // in slot k % ahead, free again once segment k - ahead is written.
    const std::size_t ahead = options_.workers + 2;
    std::vector<TSegment> slots(ahead);
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t next = 0;    // the next segment a worker takes
    std::int64_t written = 0; // segments handed to consume
    // Where the lines of the segments scanned so far end: no line starts
    // between a segment's start and here.
    std::int64_t linesEnd = 0;
    bool stop = false;
    // Set when the scan ends early (a Ctrl-Z, an error): a segment being
    // scanned, perhaps a long line, is given up within a few MiB.
    std::atomic<bool> cancelled{false};
    // Hit buffers of written segments, for the next ones: their pages are
    // in place already.
    std::vector<std::unique_ptr<TAppendSink>> spare;

    auto work = [&] {
        // One scanner per worker, restarted for each segment.
        std::unique_ptr<TWordScanner> scanner;
        for (;;) {
            std::int64_t k;
            std::int64_t known;
            std::unique_ptr<TAppendSink> hits;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] {
                    return stop || next >= count ||
                           next < written + static_cast<std::int64_t>(ahead);
                });
                if (stop || next >= count)
                    return;
                k = next++;
                known = linesEnd;
            }
            TSegment& seg = slots[static_cast<std::size_t>(k) % ahead];
            std::int64_t end = -1;
            try {
                const std::int64_t nominal = k * segmentBytes;
                const std::int64_t cut = std::min(size, nominal + segmentBytes);
                seg.bytes = cut - nominal;
                // Segments before this one end at or before nominal, so a
                // line end they found past it is this segment's first line
                // start, or shows that no line starts here.
                const std::int64_t begin = known >= cut ? -1
                                           : known > nominal
                                               ? known
                                               : FirstLineStartIn(file_, nominal, cut);
                if (begin >= 0) {
                    TDictFile view(file_, begin, cut, true);
                    if (scanner)
                        scanner->Restart(view);
                    else
                        scanner = std::make_unique<TWordScanner>(source_, view);
                    TCountSink counter;
                    if (options_.keepHits) {
                        // Room for the hits of a segment of short lines; a
                        // longer line's hit is no longer than the source word.
                        const auto expected = static_cast<std::size_t>(
                                                  std::min<std::int64_t>(segmentBytes, 4 << 20)) +
                                              1;
                        {
                            std::lock_guard<std::mutex> lock(mutex);
                            if (!spare.empty()) {
                                hits = std::move(spare.back());
                                spare.pop_back();
                            }
                        }
                        if (hits)
                            hits->Clear(expected);
                        else
                            hits = std::make_unique<TAppendSink>(expected);
                    }
                    THitSink& sink = hits ? static_cast<THitSink&>(*hits) : counter;
                    bool complete = true;
                    while (scanner->Scan(~std::uint64_t{0}, sink, kCancelCheckBytes)) {
                        if (cancelled.load(std::memory_order_relaxed)) {
                            complete = false;
                            break;
                        }
                    }
                    seg.hitCount = scanner->Hits();
                    seg.endedAtCtrlZ = scanner->EndedAtCtrlZ();
                    // After a Ctrl-Z the view was not read to its end.
                    if (complete && !seg.endedAtCtrlZ)
                        end = begin + static_cast<std::int64_t>(scanner->BytesRead());
                }
            } catch (...) {
                seg.error = std::current_exception();
                scanner.reset();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                seg.hits = std::move(hits);
                seg.done = true;
                linesEnd = std::max(linesEnd, end);
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> threads;
    auto finish = [&] {
        cancelled.store(true, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    };

    std::uint64_t hits = 0;
    std::int64_t bytesDone = 0;
    try {
        for (unsigned i = 0; i < std::min<std::int64_t>(options_.workers, count); ++i)
            threads.emplace_back(work);
        for (std::int64_t k = 0; k < count; ++k) {
            TSegment& seg = slots[static_cast<std::size_t>(k) % ahead];
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return seg.done; });
            }
            if (seg.error)
                std::rethrow_exception(seg.error);
            consume(seg.hits ? seg.hits->Text() : std::string_view());
            hits += seg.hitCount;
            bytesDone += seg.bytes;
            progress(bytesDone);
            const bool endedAtCtrlZ = seg.endedAtCtrlZ;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (seg.hits)
                    spare.push_back(std::move(seg.hits));
                seg = TSegment();
                written = k + 1;
            }
            changed.notify_all();
            // A Ctrl-Z at a line's start ends the dictionary there.
            if (endedAtCtrlZ)
                break;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return hits;
}

} // namespace vortello
