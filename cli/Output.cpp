#include "cli/Output.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>
#include <vector>

#include "search/order/Ranking.h"
#include "search/scan/DictScan.h"
#include "search/scan/InOutError.h"

void TOutput::Append(std::string_view bytes) {
    if (bytes.empty()) {
        return; // its data may be null, which memcpy must not see
    }
    // A large piece (a segment's hits) goes out as it stands rather than
    // through a copy.
    if (bytes.size() >= Capacity / 4) {
        Flush();
        WriteAll(bytes);
        return;
    }
    if (bytes.size() > Capacity - Used) {
        Flush();
    }
    std::memcpy(Buffer.get() + Used, bytes.data(), bytes.size());
    Used += bytes.size();
}

void TOutput::AppendPhrase(const std::string_view* words, std::size_t count) {
    std::size_t size = count; // the spaces and the line feed
    for (std::size_t w = 0; w < count; ++w) {
        size += words[w].size();
    }
    if (size > Capacity - Used) {
        for (std::size_t w = 0; w < count; ++w) {
            Append(words[w]);
            Append(w + 1 < count ? " " : "\n");
        }
        return;
    }
    char* out = Buffer.get() + Used;
    for (std::size_t w = 0; w < count; ++w) {
        std::memcpy(out, words[w].data(), words[w].size());
        out += words[w].size();
        *out++ = w + 1 < count ? ' ' : '\n';
    }
    Used += size;
}

// The first line is written, the others copied from it in ever larger
// pieces.
void TOutput::AppendLines(std::string_view word, std::uint64_t count) {
    const std::size_t line = word.size() + 1;
    if (line > Capacity / 2) {
        for (; count > 0; --count) {
            AppendLine(word);
        }
        return;
    }
    while (count > 0) {
        if (line > Capacity - Used) {
            Flush();
        }
        char* start = Buffer.get() + Used;
        std::memcpy(start, word.data(), word.size());
        start[word.size()] = '\n';
        const std::uint64_t fit = std::min<std::uint64_t>(count, (Capacity - Used) / line);
        std::uint64_t done = 1;
        while (done < fit) {
            const std::uint64_t more = std::min(done, fit - done);
            std::memcpy(start + done * line, start, more * line);
            done += more;
        }
        Used += done * line;
        count -= done;
    }
}

void TOutput::Flush() {
    WriteAll(std::string_view(Buffer.get(), Used));
    Used = 0;
}

void TOutput::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw TOutputError{OutputErrorText(errno)};
        }
        // Taking nothing without an error: it would take nothing again.
        if (n == 0) {
            throw TOutputError{InOutErrorText(DiskFullCode)};
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TScorePrintSink::Hit(std::string_view word) {
    Line.assign(word);
    if (ScoreOf) {
        Line += '\t';
        Line += std::to_string(ScoreOf(word));
    }
    if (ColumnOf) {
        ColumnOf(word, Line);
    }
    Out.AppendLine(Line);
}

std::uint64_t TSortSink::PrintGroup(TOutput& out, std::size_t group) {
    const std::string_view word = Tally.Word(group);
    const std::uint64_t lines = Tally.Count(group);
    if (!ScoreOf && !ColumnOf) {
        out.AppendLines(word, lines);
        return lines;
    }
    std::string line(word);
    if (ScoreOf) {
        line += '\t';
        line += std::to_string(ScoreOf(word));
    }
    if (ColumnOf) {
        ColumnOf(word, line);
    }
    out.AppendLines(line, lines);
    return lines;
}

std::uint64_t TSortSink::PrintSorted(TOutput& out) {
    Tally.Sort();
    // The words lie in the arena in the order they came, so reading them
    // in order is a random walk through it: each read asks for a word some
    // way ahead.
    constexpr std::size_t Ahead = 16;
    std::uint64_t printed = 0;
    if (!RankOf) {
        for (std::size_t i = 0; i < Tally.GroupCount(); ++i) {
            Tally.Prefetch(i + Ahead);
            printed += PrintGroup(out, i);
        }
        return printed;
    }
    std::vector<TRank> ranks(Tally.GroupCount());
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        Tally.Prefetch(i + Ahead);
        ranks[i] = RankOf(Tally.Word(i));
    }
    const std::vector<std::uint32_t> byRank = PlacesByRank(ranks);
    for (std::size_t k = 0; k < byRank.size(); ++k) {
        if (k + Ahead < byRank.size()) {
            Tally.Prefetch(byRank[k + Ahead]);
        }
        printed += PrintGroup(out, byRank[k]);
    }
    return printed;
}
