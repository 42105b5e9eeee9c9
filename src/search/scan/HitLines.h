#pragma once
// A sink that keeps a scan's hits as lines, which the scanner may write
// straight from its own buffer.

#include <cstddef>
#include <string_view>

#include "search/scan/HitSink.h"
#include "search/scan/LargeBuffer.h"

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
