/*
 * Checks how I/O error numbers become codes, messages and exceptions. Two kinds of number meet
 * here: table codes such as 2 or 101, which have fixed texts, and errno values, which are first
 * mapped to a table code or passed through unchanged. Because the two ranges overlap, the tests
 * cover each route separately: code to text, errno and path to code, errno to exception, and errno
 * to output message.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "search/scan/InOutError.h"
#include "support/Sandbox.h"

namespace {

TEST(InOutErrorTest, TextsOfTheCodes) {
    // Codes without a text of their own, 0 included, fall back to "I/O error" and the number.
    const std::pair<int, std::string> cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
        {21, "I/O error 21"},
        {123, "I/O error 123"},
        {0, "I/O error 0"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(InOutErrorText(code), text) << code;
    }
}

TEST(InOutErrorTest, RaiseCarriesCodeAndText) {
    try {
        RaiseInOutError(5);
        // Without this, a call that returned normally would let the test pass with nothing
        // checked.
        FAIL() << "nothing raised";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

TEST(InOutErrorTest, CodesFromErrno) {
    TSandbox folder;
    const std::string file = folder.Write("file.txt", "");
    const std::string missingFile = folder.Path() + "/missing.txt";
    const std::string missingFolder = folder.Path() + "/missing/missing.txt";
    // ENOENT alone is ambiguous, so the path decides: 2 when the parent folder exists or the name
    // has no folder part, 3 when the parent is missing too.
    const struct {
        int Err;
        std::string Path;
        int Code;
    } cases[] = {
        {ENOENT, missingFile, 2},
        {ENOENT, "missing-in-the-current-folder.txt", 2},
        {ENOENT, missingFolder, 3},
        {ENOTDIR, file + "/x", 3},
        {EMFILE, missingFile, 4},
        {ENFILE, missingFile, 4},
        {EACCES, file, 5},
        {EPERM, file, 5},
        {EISDIR, folder.Path(), EISDIR},
        {EIO, file, EIO},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InOutErrorCodeFromErrno(c.Err, c.Path), c.Code) << c.Err << " " << c.Path;
    }
}

// The system's numbers overlap the table's codes; an error the table does not
// name reads as the system's number, never as the table's text for it.
TEST(InOutErrorTest, ErrorsFromErrnoReadAsTheirOwnNumber) {
    TSandbox folder;
    const std::string file = folder.Write("file.txt", "");
    const struct {
        int Err;
        int Code;
        std::string Text;
    } cases[] = {
        {ENOENT, 2, "File not found"},      {EACCES, 5, "File access denied"},
        {EMFILE, 4, "Too many open files"}, {ESRCH, 3, "I/O error 3"},
        {EINTR, 4, "I/O error 4"},          {EIO, 5, "I/O error 5"},
        {ENETDOWN, 100, "I/O error 100"},   {ENETUNREACH, 101, "I/O error 101"},
        {EISCONN, 106, "I/O error 106"},    {EISDIR, 21, "I/O error 21"},
    };
    for (const auto& c : cases) {
        const std::string path = c.Err == ENOENT ? folder.Path() + "/missing.txt" : file;
        const EInOutError e = InOutErrorFromErrno(c.Err, path);
        // The code alone cannot tell the cases apart: EACCES and EIO both carry 5, and only the
        // text differs.
        EXPECT_EQ(e.ErrorCode, c.Code) << c.Err;
        EXPECT_EQ(std::string(e.what()), c.Text) << c.Err;
    }
}

// Here EACCES reads as its own number, 13, not as the "File access denied" that
// InOutErrorFromErrno gives.
TEST(InOutErrorTest, OutputErrorTexts) {
    const std::pair<int, std::string> cases[] = {
        {ENOSPC, "Disk full"},          {EIO, "I/O error 5"},       {EACCES, "I/O error 13"},
        {ENETUNREACH, "I/O error 101"}, {EISCONN, "I/O error 106"}, {EFBIG, "File too large"},
    };
    for (const auto& [err, text] : cases) {
        EXPECT_EQ(OutputErrorText(err), text) << err;
    }
}

} // namespace
