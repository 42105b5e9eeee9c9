#include "search/scan/InOutError.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace {

std::string SystemErrorText(int err) {
    return "I/O error " + std::to_string(err);
}

} // namespace

std::string InOutErrorText(int code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return SystemErrorText(code);
    }
}

namespace {

// True when the folder part of path exists as a folder, so that a missing
// file can be told from a missing folder on the way to it.
bool FolderOfPathExists(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return true; // relative to the current folder, which exists
    }
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace {

// The table's code for the errors it names, else 0.
int TableCodeOfErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        return FolderOfPathExists(path) ? 2 : 3;
    case ENOTDIR:
        // A file stands where the path needs a folder.
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
        return 5;
    default:
        return 0;
    }
}

} // namespace

int InOutErrorCodeFromErrno(int err, const std::string& path) {
    const int code = TableCodeOfErrno(err, path);
    return code != 0 ? code : err;
}

EInOutError InOutErrorFromErrno(int err, const std::string& path) {
    const int code = TableCodeOfErrno(err, path);
    if (code != 0) {
        return EInOutError(code, InOutErrorText(code));
    }
    return EInOutError(err, SystemErrorText(err));
}

std::string OutputErrorText(int err) {
    if (err == EFBIG) {
        // Past the file size limit: the system's own words, as the window
        // says it too.
        return std::generic_category().message(err);
    }
    return err == ENOSPC ? InOutErrorText(DiskFullCode) : SystemErrorText(err);
}

void RaiseInOutError(int code) {
    throw EInOutError(code, InOutErrorText(code));
}
