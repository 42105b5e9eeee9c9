#pragma once
// The line scanner behind every word search (TWordSearch), with the parts
// it is made of, each in a header of its own: the sink protocol
// (HitSink.h), the hits kept as lines (HitLines.h), the dictionary file
// (DictFile.h) and the letter pool test over a stream of bytes
// (LineEngine.h). The benchmarks and the fuzzer use them directly.
//
// Line rules: a line ends at a line feed; every carriage return is dropped,
// so CR LF ends a line like LF and a lone CR vanishes; a Ctrl-Z as the first
// byte of a line (carriage returns aside) ends the input, and inside a line
// it ends the line's text; zero bytes are ordinary bytes; a final line needs
// no line break, and a final line break adds no empty line. An empty line is
// counted but is never a hit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "search/scan/DictFile.h"
#include "search/scan/HitLines.h"
#include "search/scan/HitSink.h"
#include "search/scan/LargeBuffer.h"
#include "search/scan/LineEngine.h"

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
