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

[[noreturn]] void RaiseInOutError(int code);
