#pragma once
// Reading a small text file whole, as the settings store and the INI reader
// both do.

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What ReadSmallFile returns when the path names something other than a
// regular file.
constexpr int NotRegularFile = -1;

// Reads the regular file at path, at most maxSize bytes, into out. Returns 0,
// NotRegularFile, EFBIG when it is larger, or the errno of the failed open
// or read; out is empty unless 0 is returned.
inline int ReadSmallFile(const std::string& path, std::size_t maxSize, std::string& out) {
    out.clear();
    // Non-blocking: should a FIFO stand where the file belongs, the open must
    // not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    int result = 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        result = errno;
    } else if (!S_ISREG(st.st_mode)) {
        result = NotRegularFile;
    } else if (static_cast<std::size_t>(st.st_size) > maxSize) {
        result = EFBIG;
    } else {
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[16384];
    while (result == 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result = errno;
        } else if (n == 0) {
            break;
        } else if (out.size() + static_cast<std::size_t>(n) > maxSize) {
            result = EFBIG;
        } else {
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (result != 0) {
        out.clear();
    }
    return result;
}
