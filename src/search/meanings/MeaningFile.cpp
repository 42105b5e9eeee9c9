/*
 * Opens a regular file and holds its descriptor, and on request a mapping, until the object is
 * destroyed. Read copies a range through the descriptor and works with or without the mapping.
 */
#include "search/meanings/MeaningFile.h"

#include "search/meanings/Meaning.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

void RaiseMeaningDataError(const std::string& path, const std::string& what) {
    throw EMeaningDataError(path + ": " + what);
}

TMeaningFile::TMeaningFile(std::string path, bool mapWhole) : FilePath(std::move(path)) {
    Fd = ::open(FilePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        RaiseMeaningDataError(FilePath, std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(Fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // A constructor that throws runs no destructor, so the descriptor is closed by hand; errno
        // is saved first because close may change it.
        const int err = errno;
        ::close(Fd);
        RaiseMeaningDataError(FilePath,
                              S_ISREG(status.st_mode) ? std::strerror(err) : "not a regular file");
    }
    FileSize = static_cast<std::uint64_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file keeps a null Map.
    if (mapWhole && FileSize > 0) {
        void* map = ::mmap(nullptr, FileSize, PROT_READ, MAP_SHARED, Fd, 0);
        if (map == MAP_FAILED) {
            const int err = errno;
            ::close(Fd);
            RaiseMeaningDataError(FilePath, std::strerror(err));
        }
        Map = static_cast<const char*>(map);
    }
}

TMeaningFile::~TMeaningFile() {
    if (Map != nullptr) {
        ::munmap(const_cast<char*>(Map), FileSize);
    }
    ::close(Fd);
}

std::string TMeaningFile::Read(std::uint64_t offset, std::size_t length) const {
    if (offset >= FileSize) {
        return {};
    }
    // In a file of 100 bytes, 50 bytes from 90 are cut to 10.
    if (length > FileSize - offset) {
        length = static_cast<std::size_t>(FileSize - offset);
    }
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        // pread leaves the shared file position alone, so threads can read at once. It may return
        // fewer bytes than asked, hence the loop.
        const ssize_t n =
            ::pread(Fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            RaiseMeaningDataError(FilePath, std::strerror(errno));
        }
        if (n == 0) {
            // The file shrank since it was opened.
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}
