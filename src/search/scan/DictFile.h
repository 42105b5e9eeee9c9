#pragma once
// The dictionary as the scans read it: a file, standard input or a part of
// either, read front to back.

#include <cstddef>
#include <cstdint>
#include <string>

struct stat;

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
