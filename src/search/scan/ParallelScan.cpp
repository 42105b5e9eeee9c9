#include "search/scan/ParallelScan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// How much a worker reads between two looks at whether the scan was ended.
constexpr std::uint64_t CancelCheckBytes = 4 << 20;

struct TSegment {
    std::unique_ptr<THitLines> Hits;
    std::uint64_t HitCount = 0;
    std::int64_t Bytes = 0;
    bool EndedAtCtrlZ = false;
    std::exception_ptr Error;
    bool Done = false;
};

} // namespace

std::int64_t FirstLineStartIn(const TDictFile& file, std::int64_t from, std::int64_t to) {
    to = std::min(to, file.Size());
    if (from >= to) {
        return -1;
    }
    if (from <= 0) {
        return 0;
    }
    // A line starts at p when the byte before it is a line feed.
    TDictFile view(file, from - 1, to - 1);
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::int64_t at = from - 1;
    for (;;) {
        const std::size_t n = view.Read(buffer.data(), buffer.size());
        if (n == 0) {
            return -1;
        }
        const void* lf = std::memchr(buffer.data(), '\n', n);
        if (lf) {
            return at + (static_cast<const std::uint8_t*>(lf) - buffer.data()) + 1;
        }
        at += static_cast<std::int64_t>(n);
    }
}

TParallelScan::TParallelScan(std::string_view sourceWord, const TDictFile& file, TOptions options)
    : Source(sourceWord), File(file), Options(options) {
    Options.Workers = std::max(1u, Options.Workers);
    Options.SegmentBytes = std::max<std::int64_t>(1, Options.SegmentBytes);
}

namespace {

// One run of a TParallelScan: the workers scan segments into the slots, and
// the calling thread hands them over in order. Segments waiting to be handed
// over hold memory; a few ahead keep every worker busy without letting the
// finished ones pile up. Segment k lives in slot k % ahead, free again once
// segment k - ahead is handed over.
//
// With 2 workers, ahead is 4: while segment 0 is being handed over, the
// workers may take segments 1 to 3 but not 4, which would reuse slot 0.
class TScanRun {
  public:
    TScanRun(const std::string& source, const TDictFile& file,
             const TParallelScan::TOptions& options,
             const std::function<TParallelScan::TFilter()>& makeFilter,
             const std::optional<TOutsideLimit>& outside)
        : Source(source), File(file), KeepHits(options.KeepHits), Outside(outside),
          MakeFilter(makeFilter), Size(file.Size()), SegmentBytes(options.SegmentBytes),
          Count(Size / SegmentBytes + (Size % SegmentBytes != 0)), Ahead(options.Workers + 2),
          Slots(Ahead) {
        try {
            for (unsigned i = 0; i < std::min<std::int64_t>(options.Workers, Count); ++i) {
                Threads.emplace_back([this] { Work(); });
            }
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~TScanRun() { Stop(); }
    TScanRun(const TScanRun&) = delete;
    TScanRun& operator=(const TScanRun&) = delete;

    // Hands every segment's hits to consume, in order; returns the number
    // of hits. Raises what a worker raised.
    std::uint64_t HandOver(const std::function<void(std::string_view)>& consume,
                           std::uint64_t& handedOver,
                           const std::function<void(std::int64_t)>& progress);

  private:
    void Work();
    bool TakeSegment(std::int64_t& k, std::int64_t& known);
    std::int64_t FirstLineStart(std::int64_t nominal, std::int64_t cut, std::int64_t known) const;
    std::unique_ptr<THitLines> TakeHitBuffer();
    std::int64_t ScanSegment(std::int64_t k, std::int64_t known, TSegment& seg,
                             std::unique_ptr<TWordScanner>& scanner,
                             std::unique_ptr<THitLines>& hits);
    void Stop();

    const std::string& Source;
    const TDictFile& File;
    const bool KeepHits;
    const std::optional<TOutsideLimit> Outside;
    const std::function<TParallelScan::TFilter()>& MakeFilter;
    const std::int64_t Size;
    const std::int64_t SegmentBytes;
    const std::int64_t Count;
    const std::size_t Ahead;
    std::vector<TSegment> Slots;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::int64_t Next = 0;    // the next segment a worker takes
    std::int64_t Written = 0; // segments handed over
    // Where the lines of the segments scanned so far end: no line starts
    // between a segment's start and here.
    std::int64_t LinesEnd = 0;
    bool Stopping = false;
    // Set when the scan ends early (a Ctrl-Z, an error): a segment being
    // scanned, perhaps a long line, is given up within a few MiB.
    std::atomic<bool> Cancelled{false};
    // Hit buffers of segments handed over, for the next ones: their pages
    // are in place already.
    std::vector<std::unique_ptr<THitLines>> Spare;
    std::vector<std::thread> Threads;
};

// A worker: takes the next segment while a slot is free, scans it with one
// scanner restarted for each segment, and marks it done.
void TScanRun::Work() {
    std::unique_ptr<TWordScanner> scanner;
    std::int64_t k;
    std::int64_t known;
    while (TakeSegment(k, known)) {
        TSegment& seg = Slots[static_cast<std::size_t>(k) % Ahead];
        std::unique_ptr<THitLines> hits;
        std::int64_t end = -1;
        try {
            end = ScanSegment(k, known, seg, scanner, hits);
        } catch (...) {
            seg.Error = std::current_exception();
            scanner.reset();
        }
        {
            std::lock_guard<std::mutex> lock(Mutex);
            seg.Hits = std::move(hits);
            seg.Done = true;
            LinesEnd = std::max(LinesEnd, end);
        }
        Changed.notify_all();
    }
}

// Waits for a free slot; false when there is no segment left or the run
// stops. known: where the lines scanned so far end.
bool TScanRun::TakeSegment(std::int64_t& k, std::int64_t& known) {
    std::unique_lock<std::mutex> lock(Mutex);
    Changed.wait(lock, [&] {
        return Stopping || Next >= Count || Next < Written + static_cast<std::int64_t>(Ahead);
    });
    if (Stopping || Next >= Count) {
        return false;
    }
    k = Next++;
    known = LinesEnd;
    return true;
}

// Where the first line starting in [nominal, cut) starts, or -1. Segments
// before this one end at or before nominal, so a line end they found past it
// is this segment's first line start, or shows that no line starts here:
// with segments of 100 bytes, a line from byte 90 to 250 makes known 251,
// and segment 1 (bytes 100 to 199) starts no line.
std::int64_t TScanRun::FirstLineStart(std::int64_t nominal, std::int64_t cut,
                                      std::int64_t known) const {
    if (known >= cut) {
        return -1;
    }
    if (known > nominal) {
        return known;
    }
    return FirstLineStartIn(File, nominal, cut);
}

// A hit buffer, a spare one when there is one.
std::unique_ptr<THitLines> TScanRun::TakeHitBuffer() {
    // A start: the buffer grows with the segment's hits.
    const std::size_t expected = 64 * 1024;
    std::unique_ptr<THitLines> hits;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (!Spare.empty()) {
            hits = std::move(Spare.back());
            Spare.pop_back();
        }
    }
    if (hits) {
        hits->Clear(expected);
    } else {
        hits = std::make_unique<THitLines>(expected);
    }
    return hits;
}

// Scans the lines that start in segment k into seg and hits. Returns where
// its last line ends when it read that far, else -1.
std::int64_t TScanRun::ScanSegment(std::int64_t k, std::int64_t known, TSegment& seg,
                                   std::unique_ptr<TWordScanner>& scanner,
                                   std::unique_ptr<THitLines>& hits) {
    const std::int64_t nominal = k * SegmentBytes;
    const std::int64_t cut = std::min(Size, nominal + SegmentBytes);
    seg.Bytes = cut - nominal;
    const std::int64_t begin = FirstLineStart(nominal, cut, known);
    if (begin < 0) {
        return -1;
    }
    TDictFile view(File, begin, cut, true);
    if (scanner) {
        scanner->Restart(view);
    } else {
        scanner = std::make_unique<TWordScanner>(Source, view);
        if (Outside) {
            scanner->LimitOutside(*Outside);
        }
    }
    TCountSink counter;
    if (KeepHits) {
        hits = TakeHitBuffer();
    }
    THitSink& kept = hits ? static_cast<THitSink&>(*hits) : counter;
    std::optional<TFilterSink> filtered;
    if (MakeFilter) {
        filtered.emplace(MakeFilter(), kept);
    }
    THitSink& sink = filtered ? static_cast<THitSink&>(*filtered) : kept;
    bool complete = true;
    while (scanner->Scan(~std::uint64_t{0}, sink, CancelCheckBytes)) {
        if (Cancelled.load(std::memory_order_relaxed)) {
            complete = false;
            break;
        }
    }
    seg.HitCount = filtered ? filtered->Passed() : scanner->Hits();
    seg.EndedAtCtrlZ = scanner->EndedAtCtrlZ();
    // After a Ctrl-Z the view was not read to its end.
    if (complete && !seg.EndedAtCtrlZ) {
        return begin + static_cast<std::int64_t>(scanner->BytesRead());
    }
    return -1;
}

std::uint64_t TScanRun::HandOver(const std::function<void(std::string_view)>& consume,
                                 std::uint64_t& handedOver,
                                 const std::function<void(std::int64_t)>& progress) {
    std::uint64_t hits = 0;
    std::int64_t bytesDone = 0;
    for (std::int64_t k = 0; k < Count; ++k) {
        TSegment& seg = Slots[static_cast<std::size_t>(k) % Ahead];
        {
            std::unique_lock<std::mutex> lock(Mutex);
            Changed.wait(lock, [&] { return seg.Done; });
        }
        if (seg.Error) {
            std::rethrow_exception(seg.Error);
        }
        hits += seg.HitCount;
        handedOver = hits;
        consume(seg.Hits ? seg.Hits->Text() : std::string_view());
        bytesDone += seg.Bytes;
        progress(bytesDone);
        const bool endedAtCtrlZ = seg.EndedAtCtrlZ;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            if (seg.Hits) {
                Spare.push_back(std::move(seg.Hits));
            }
            seg = TSegment();
            Written = k + 1;
        }
        Changed.notify_all();
        // A Ctrl-Z at a line's start ends the dictionary there.
        if (endedAtCtrlZ) {
            break;
        }
    }
    return hits;
}

// Gives up the segments in flight and joins the workers.
void TScanRun::Stop() {
    Cancelled.store(true, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Stopping = true;
    }
    Changed.notify_all();
    for (std::thread& t : Threads) {
        t.join();
    }
    Threads.clear();
}

} // namespace

unsigned ParallelScanWorkers(const TDictFile& file) {
    constexpr std::int64_t MinBytes = 16 * 1024 * 1024;
    constexpr unsigned MaxWorkers = 4;
    const unsigned cores = std::thread::hardware_concurrency();
    if (file.Size() < MinBytes || cores < 2) {
        return 0;
    }
    return std::min(cores, MaxWorkers);
}

std::uint64_t TParallelScan::Run(const std::function<void(std::string_view)>& consume,
                                 const std::function<void(std::int64_t)>& progress) {
    TScanRun run(Source, File, Options, MakeFilter, Outside);
    HandedOver = 0;
    return run.HandOver(consume, HandedOver, progress);
}
