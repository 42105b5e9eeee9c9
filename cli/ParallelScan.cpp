#include "ParallelScan.h"

#include <algorithm>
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

struct TSegment {
    std::unique_ptr<TAppendSink> hits;
    std::uint64_t hitCount = 0;
    std::int64_t bytes = 0;
    bool endedAtCtrlZ = false;
    std::exception_ptr error;
    bool done = false;
};

} // namespace

std::int64_t LineStartAtOrAfter(const TDictFile& file, std::int64_t pos) {
    const std::int64_t size = file.Size();
    if (pos <= 0)
        return 0;
    if (pos >= size)
        return size;
    // A line starts at pos when the byte before it is a line feed.
    TDictFile view(file, pos - 1, size);
    // Lines are short: a small read nearly always holds the line feed.
    std::uint8_t buffer[4096];
    std::int64_t at = pos - 1;
    for (;;) {
        const std::size_t n = view.Read(buffer, sizeof buffer);
        if (n == 0)
            return size;
        const void* lf = std::memchr(buffer, '\n', n);
        if (lf)
            return at + (static_cast<const std::uint8_t*>(lf) - buffer) + 1;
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
    const auto count =
        static_cast<std::size_t>((size + options_.segmentBytes - 1) / options_.segmentBytes);
    std::vector<TSegment> segments(count);
    // Segments waiting to be written hold memory; a few ahead keep every
    // worker busy without letting the finished ones pile up.
    const std::size_t ahead = options_.workers + 2;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;    // the next segment a worker takes
    std::size_t written = 0; // segments handed to consume
    bool stop = false;
    // Hit buffers of written segments, for the next ones: their pages are
    // in place already.
    std::vector<std::unique_ptr<TAppendSink>> spare;

    auto work = [&] {
        // One scanner per worker, restarted for each segment.
        std::unique_ptr<TWordScanner> scanner;
        for (;;) {
            std::size_t k;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < written + ahead; });
                if (stop || next >= count)
                    return;
                k = next++;
            }
            TSegment& seg = segments[k];
            try {
                const std::int64_t nominal = static_cast<std::int64_t>(k) * options_.segmentBytes;
                const std::int64_t begin = LineStartAtOrAfter(file_, nominal);
                const std::int64_t end = LineStartAtOrAfter(file_, nominal + options_.segmentBytes);
                seg.bytes = std::min(size, nominal + options_.segmentBytes) - nominal;
                if (begin < end) {
                    TDictFile view(file_, begin, end);
                    if (scanner)
                        scanner->Restart(view);
                    else
                        scanner = std::make_unique<TWordScanner>(source_, view);
                    TCountSink counter;
                    // Hits take no more room than their lines did.
                    if (options_.keepHits) {
                        const auto expected = static_cast<std::size_t>(end - begin) + 1;
                        {
                            std::lock_guard<std::mutex> lock(mutex);
                            if (!spare.empty()) {
                                seg.hits = std::move(spare.back());
                                spare.pop_back();
                            }
                        }
                        if (seg.hits)
                            seg.hits->Clear(expected);
                        else
                            seg.hits = std::make_unique<TAppendSink>(expected);
                    }
                    THitSink& sink = seg.hits ? static_cast<THitSink&>(*seg.hits) : counter;
                    while (scanner->Scan(~std::uint64_t{0}, sink)) {
                    }
                    seg.hitCount = scanner->Hits();
                    seg.endedAtCtrlZ = scanner->EndedAtCtrlZ();
                }
            } catch (...) {
                seg.error = std::current_exception();
                scanner.reset();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                seg.done = true;
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> threads;
    auto finish = [&] {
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
        for (unsigned i = 0; i < std::min<std::size_t>(options_.workers, count); ++i)
            threads.emplace_back(work);
        for (std::size_t k = 0; k < count; ++k) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return segments[k].done; });
            }
            TSegment& seg = segments[k];
            if (seg.error)
                std::rethrow_exception(seg.error);
            consume(seg.hits ? seg.hits->Text() : std::string_view());
            hits += seg.hitCount;
            bytesDone += seg.bytes;
            progress(bytesDone);
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (seg.hits)
                    spare.push_back(std::move(seg.hits));
                written = k + 1;
            }
            changed.notify_all();
            // A Ctrl-Z at a line's start ends the dictionary there.
            if (seg.endedAtCtrlZ)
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
