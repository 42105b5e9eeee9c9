#pragma once
// Read-only access to a source's file: the whole file mapped (for the
// sorted indexes, searched in place) or a range read on demand (for the
// data files, never read whole).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TMeaningFile {
  public:
    // Throws EMeaningDataError naming the path and the system's reason.
    // With mapWhole, the whole file is mapped at once (Bytes), so that
    // lookups on any thread only read it.
    explicit TMeaningFile(std::string path, bool mapWhole = false);
    ~TMeaningFile();
    TMeaningFile(const TMeaningFile&) = delete;
    TMeaningFile& operator=(const TMeaningFile&) = delete;

    const std::string& Path() const { return FilePath; }
    std::uint64_t Size() const { return FileSize; }
    // The whole file when mapped; empty for an empty file.
    std::string_view Bytes() const {
        return {Map, Map == nullptr ? 0 : static_cast<std::size_t>(FileSize)};
    }
    // Up to length bytes from offset (fewer at the end of the file).
    std::string Read(std::uint64_t offset, std::size_t length) const;

  private:
    std::string FilePath;
    int Fd = -1;
    std::uint64_t FileSize = 0;
    const char* Map = nullptr;
};

// The error for a fault in path: "<path>: <what>".
[[noreturn]] void RaiseMeaningDataError(const std::string& path, const std::string& what);
