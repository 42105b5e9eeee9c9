#pragma once
// Runs vortello-find as a user does (arguments, standard input, output
// bytes, exit status) and compares tables of such runs with what they must
// give. The including target defines VORTELLO_FIND, the program's path.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/Sandbox.h"

struct TFinderRun {
    // The exit status, or -1 when a signal ended the program.
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs vortello-find with the given arguments and standard input; standard
// output goes to outPath (a scratch file unless given). addressSpace, when
// set, limits the finder's address space (bytes), with one malloc arena so
// that the limit does not depend on the number of cores. The finder runs in
// the locale given (LC_ALL), the C locale unless said: letters are bytes
// there, whatever the machine's own locale.
inline TFinderRun RunFinder(const std::vector<std::string>& args, const std::string& input = "",
                            const std::string& outPath = "", rlim_t addressSpace = 0,
                            const char* locale = "C") {
    TSandbox folder;
    const std::string in = folder.Write("stdin", input);
    const std::string out = outPath.empty() ? folder.Path() + "/stdout" : outPath;
    const std::string err = folder.Path() + "/stderr";
    std::vector<char*> argv;
    std::string program = VORTELLO_FIND;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int i = ::open(in.c_str(), O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (i < 0 || o < 0 || e < 0) {
            ::_exit(127);
        }
        ::dup2(i, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // A finder that hangs is killed and the test fails instead of waiting.
        ::alarm(120);
        ::setenv("LC_ALL", locale, 1);
        if (addressSpace != 0) {
            const rlimit limit{addressSpace, addressSpace};
            ::setenv("MALLOC_ARENA_MAX", "1", 1);
            if (::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(127);
            }
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    TFinderRun run;
    run.Status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (outPath.empty()) {
        run.Out = ReadFileBytes(out);
    }
    run.Err = ReadFileBytes(err);
    return run;
}

// One run and all it must give.
struct TFinderCase {
    TFinderCase(std::vector<std::string> args, std::string input, int status, std::string out,
                std::string err = "")
        : Args(std::move(args)), Input(std::move(input)), Status(status), Out(std::move(out)),
          Err(std::move(err)) {}
    std::vector<std::string> Args;
    std::string Input; // standard input
    int Status;
    std::string Out;
    std::string Err;
};

inline void ExpectFinderRuns(const std::vector<TFinderCase>& cases) {
    for (const TFinderCase& c : cases) {
        const TFinderRun run = RunFinder(c.Args, c.Input);
        const std::string what = testing::PrintToString(c.Args);
        EXPECT_EQ(run.Status, c.Status) << what << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << what;
        EXPECT_EQ(run.Err, c.Err) << what;
    }
}

// Usage errors: status 2, nothing on standard output, and standard error
// that starts with "vortello-find: " and the text given, then the hint at
// --help.
inline void
ExpectUsageErrors(const std::vector<std::pair<std::vector<std::string>, std::string>>& cases) {
    for (const auto& [args, first] : cases) {
        const TFinderRun run = RunFinder(args);
        const std::string what = testing::PrintToString(args);
        EXPECT_EQ(run.Status, 2) << what;
        EXPECT_EQ(run.Out, "") << what;
        EXPECT_EQ(run.Err.rfind("vortello-find: " + first, 0), 0u) << what << ": " << run.Err;
        EXPECT_NE(run.Err.find("Try 'vortello-find --help'"), std::string::npos) << what;
    }
}
