#include "cli/Progress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "cli/FindArgs.h"

namespace {

// What erases the line: back to its start, spaces over it, back again.
constexpr char EraseLine[] = "\r                        \r";

static_assert(sizeof EraseLine == 27, "24 spaces: longer than any progress line");

} // namespace

TProgress::TProgress(std::int64_t totalBytes)
    : Total(totalBytes), Shown(Total >= MinBytes && ::isatty(STDERR_FILENO)) {}

TProgress::~TProgress() {
    if (Shown && Percent >= 0)
        std::fputs(EraseLine, stderr);
}

void TProgress::Update(std::uint64_t bytesRead) {
    if (!Shown)
        return;
    const int percent = static_cast<int>(
        std::min<std::uint64_t>(100, bytesRead * 100 / static_cast<std::uint64_t>(Total)));
    if (percent != Percent) {
        Percent = percent;
        std::fprintf(stderr, "\r%s: %d%%", FindProgram, percent);
        std::fflush(stderr);
    }
}
