#pragma once
// The sink protocol of a scan: what receives its hits (THitSink), and the
// sinks every scan may use (counting, forwarding, a further test).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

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
