#pragma once
// Runs vortello-find as a user does (arguments, standard input, output
// bytes, exit status) and compares tables of such runs with what they must
// give. The including target defines VORTELLO_FIND, the program's path.

#include <gtest/gtest.h>

#include <csignal>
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

// How a run is set up besides its arguments and input.
struct TFinderSetup {
    // The program run: vortello-find, or a copy of it in a folder of its own.
    std::string Program = VORTELLO_FIND;
    // When set, a limit on the finder's address space (bytes), with one
    // malloc arena so that the limit does not depend on the number of cores.
    rlim_t AddressSpace = 0;
    // When set, a limit on the size of the files it writes (ulimit -f).
    rlim_t FileSize = 0;
    // The locale the finder runs in (LC_ALL).
    const char* Locale = "C";
};

// Runs the finder with the given arguments and standard input; standard
// output goes to outPath (a scratch file unless given). The finder starts
// with every signal's default disposition, as from a shell.
inline TFinderRun RunFinderWith(const TFinderSetup& setup, const std::vector<std::string>& args,
                                const std::string& input = "", const std::string& outPath = "") {
    TSandbox folder;
    const std::string in = folder.Write("stdin", input);
    const std::string out = outPath.empty() ? folder.Path() + "/stdout" : outPath;
    const std::string err = folder.Path() + "/stderr";
    std::vector<char*> argv;
    std::string program = setup.Program;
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
        // A test may ignore these for itself; an ignored signal stays
        // ignored through exec.
        std::signal(SIGXFSZ, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        // A finder that hangs is killed and the test fails instead of waiting.
        ::alarm(120);
        ::setenv("LC_ALL", setup.Locale, 1);
        if (setup.AddressSpace != 0) {
            const rlimit limit{setup.AddressSpace, setup.AddressSpace};
            ::setenv("MALLOC_ARENA_MAX", "1", 1);
            if (::setrlimit(RLIMIT_AS, &limit) != 0) {
                ::_exit(127);
            }
        }
        if (setup.FileSize != 0) {
            const rlimit limit{setup.FileSize, setup.FileSize};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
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

// Runs vortello-find with the given arguments and standard input; standard
// output goes to outPath (a scratch file unless given). addressSpace, when
// set, limits the finder's address space (see TFinderSetup). The finder runs
// in the locale given (LC_ALL), the C locale unless said: letters are bytes
// there, whatever the machine's own locale.
inline TFinderRun RunFinder(const std::vector<std::string>& args, const std::string& input = "",
                            const std::string& outPath = "", rlim_t addressSpace = 0,
                            const char* locale = "C") {
    TFinderSetup setup;
    setup.AddressSpace = addressSpace;
    setup.Locale = locale;
    return RunFinderWith(setup, args, input, outPath);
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
