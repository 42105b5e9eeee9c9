// The executable's own stat, lstat, statx and access take the place of the C
// library's for every library of the process (symbol interposition), count
// the calls that name a watched path and then call the C library's.

#include "PathLooks.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex WatchedLock;
std::string Watched;
std::atomic<int> Looks{0};

void Count(const char* path) {
    if (!path) {
        return;
    }
    std::lock_guard<std::mutex> hold(WatchedLock);
    const std::size_t n = Watched.size();
    if (n != 0 && std::strncmp(path, Watched.c_str(), n) == 0 &&
        (path[n] == '\0' || path[n] == '/')) {
        ++Looks;
    }
}

// The C library's function of that name.
template <class F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void WatchPathLooks(const std::string& folder) {
    std::lock_guard<std::mutex> hold(WatchedLock);
    Watched = folder;
    Looks = 0;
}

int PathLooks() {
    return Looks;
}

extern "C" {

int stat(const char* path, struct stat* buf) noexcept {
    static const auto Forward = Next<int (*)(const char*, struct stat*)>("stat");
    Count(path);
    return Forward(path, buf);
}

int stat64(const char* path, struct stat64* buf) noexcept {
    static const auto Forward = Next<int (*)(const char*, struct stat64*)>("stat64");
    Count(path);
    return Forward(path, buf);
}

int lstat(const char* path, struct stat* buf) noexcept {
    static const auto Forward = Next<int (*)(const char*, struct stat*)>("lstat");
    Count(path);
    return Forward(path, buf);
}

int lstat64(const char* path, struct stat64* buf) noexcept {
    static const auto Forward = Next<int (*)(const char*, struct stat64*)>("lstat64");
    Count(path);
    return Forward(path, buf);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* buf) noexcept {
    static const auto Forward =
        Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    Count(path);
    return Forward(dir, path, flags, mask, buf);
}

int access(const char* path, int mode) noexcept {
    static const auto Forward = Next<int (*)(const char*, int)>("access");
    Count(path);
    return Forward(path, mode);
}

} // extern "C"
