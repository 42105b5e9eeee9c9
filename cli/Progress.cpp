#include "cli/Progress.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

#include "cli/FindArgs.h"

namespace {

// What erases the line: back to its start, spaces over it, back again.
constexpr char EraseLine[] = "\r                        \r";

static_assert(sizeof EraseLine == 27, "24 spaces: longer than any progress line");

// Set while a progress line is on the terminal, for the signal handler.
volatile std::sig_atomic_t LineOnScreen = 0;

// The signals that end the program while a line may be on the terminal.
constexpr int EndSignals[] = {SIGINT, SIGTERM};

// The thread that draws the line; the scan's threads may take a signal too.
pthread_t DrawingThread;

// Ctrl-C (or a plain kill) ends the program as it would have, without
// leaving a half-drawn line before the shell's prompt. Only the drawing
// thread erases and ends: taken anywhere else, the signal is passed on to
// it, since it could draw again between the erasing and the end.
void EraseAndEnd(int signal) {
    if (!pthread_equal(pthread_self(), DrawingThread)) {
        pthread_kill(DrawingThread, signal);
        return;
    }
    if (LineOnScreen) {
        const ssize_t written = ::write(STDERR_FILENO, EraseLine, sizeof EraseLine - 1);
        static_cast<void>(written); // nothing more can be done here
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

TProgress::TProgress(std::int64_t totalBytes)
    : Total(totalBytes), Shown(Total >= MinBytes && ::isatty(STDERR_FILENO)) {
    if (!Shown) {
        return;
    }
    DrawingThread = pthread_self();
    // A signal the program was started to ignore (a job started in the
    // background) stays ignored.
    for (const int signal : EndSignals) {
        if (std::signal(signal, EraseAndEnd) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
}

TProgress::~TProgress() {
    if (!Shown) {
        return;
    }
    // Erased before the handlers go: a Ctrl-C in between erases it twice,
    // which shows nothing.
    if (LineOnScreen) {
        std::fputs(EraseLine, stderr);
        LineOnScreen = 0;
    }
    for (const int signal : EndSignals) {
        if (std::signal(signal, SIG_DFL) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
}

void TProgress::Update(std::uint64_t bytesRead) {
    if (!Shown) {
        return;
    }
    const int percent = static_cast<int>(
        std::min<std::uint64_t>(100, bytesRead * 100 / static_cast<std::uint64_t>(Total)));
    if (percent != Percent) {
        Percent = percent;
        // Marked before it is drawn: a signal that comes as the write
        // returns must still find a line to erase.
        LineOnScreen = 1;
        std::fprintf(stderr, "\r%s: %d%%", FindProgram, percent);
        std::fflush(stderr);
    }
}
