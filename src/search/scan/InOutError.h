#pragma once
// The input/output error of the dictionary reader: a code and its text.

#include <stdexcept>
#include <string>

class EInOutError : public std::runtime_error {
  public:
    EInOutError(int code, const std::string& message)
        : std::runtime_error(message), ErrorCode(code) {}
    int ErrorCode;
};

// The text shown for an error code: "File not found" for 2, ...,
// "I/O error %d" for codes without a text of their own.
std::string InOutErrorText(int code);

// The error code for a failed open or read, from the system's errno:
// 2 missing file, 3 missing folder on the path, 4 out of file handles,
// 5 permission denied, otherwise the errno value itself.
int InOutErrorCodeFromErrno(int err, const std::string& path);

// The error for a failed open or read: the code above, with the table's text
// for the errors the table names and "I/O error %d" with the system's number
// for every other, even when that number is one of the table's codes (EIO is
// 5, yet no "File access denied").
EInOutError InOutErrorFromErrno(int err, const std::string& path);

// The text for a failed write: "Disk full" for a full disk, "File too
// large" past the file size limit, else "I/O error %d" with the system's
// number.
std::string OutputErrorText(int err);

// The runtime's code for a write that could not put all its bytes.
constexpr int DiskFullCode = 101;

[[noreturn]] void RaiseInOutError(int code);
