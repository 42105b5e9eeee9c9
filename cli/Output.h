#pragma once
// vortello-find's standard output: one large buffer written whole, the sink
// that prints hits as they are found and the one that keeps them to print
// sorted.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "search/order/HitTally.h"
#include "search/scan/DictScan.h"

// Thrown when standard output cannot take what is written.
struct TOutputError {
    std::string Text;
};

// Writes to standard output through one large buffer.
class TOutput {
  public:
    static constexpr std::size_t Capacity = 1 << 20;

    void Append(std::string_view bytes);
    // The word and a line feed.
    void AppendLine(std::string_view word) {
        if (word.size() >= Capacity - Used) {
            Append(word);
            Append("\n");
            return;
        }
        std::memcpy(Buffer.get() + Used, word.data(), word.size());
        Used += word.size();
        Buffer[Used++] = '\n';
    }
    // Room for n bytes (at most Capacity), to be kept with Wrote.
    char* Room(std::size_t n) {
        if (n > Capacity - Used) {
            Flush();
        }
        return Buffer.get() + Used;
    }
    void Wrote(std::size_t k) { Used += k; }
    // The words one space apart, and a line feed: a phrase.
    void AppendPhrase(const std::string_view* words, std::size_t count);
    // count lines of the word, each ended by a line feed.
    void AppendLines(std::string_view word, std::uint64_t count);
    void Flush();

  private:
    static void WriteAll(std::string_view bytes);
    std::unique_ptr<char[]> Buffer{new char[Capacity]};
    std::size_t Used = 0;
};

class TPrintSink : public THitSink {
  public:
    explicit TPrintSink(TOutput& out) : Out(out) {}
    void Hit(std::string_view word) override { Out.AppendLine(word); }
    void Hits(const std::string_view* words, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) {
            Out.AppendLine(words[i]);
        }
    }
    bool TakesLineBytes() const override { return true; }
    char* LineRoom(std::size_t n) override { return Out.Room(n); }
    void LinesWritten(std::size_t k) override { Out.Wrote(k); }
    void HitLines(std::string_view lines) override { Out.Append(lines); }

  private:
    TOutput& Out;
};

// A number of a hit: its letters, or its score in a game alphabet.
using TRankOf = std::function<std::int64_t(std::string_view)>;

// Appends a further column of a printed hit (its commonness), a tab first.
using TColumnOf = std::function<void(std::string_view word, std::string& line)>;

// Prints each hit with its score (when given) and the further column (when
// given), a tab between them.
class TScorePrintSink : public THitSink {
  public:
    TScorePrintSink(TOutput& out, TRankOf score, TColumnOf column = nullptr)
        : Out(out), ScoreOf(std::move(score)), ColumnOf(std::move(column)) {}
    void Hit(std::string_view word) override;

  private:
    TOutput& Out;
    TRankOf ScoreOf;
    TColumnOf ColumnOf;
    std::string Line;
};

// Keeps every hit in the window's list order, or with rank (a word's number
// of letters or its score) highest first, ties in that order; with score,
// each is printed with its score (and column, when given). Identical hits
// are counted rather than kept again (see THitTally).
class TSortSink : public THitSink {
  public:
    explicit TSortSink(TRankOf rank = nullptr, TRankOf score = nullptr, TColumnOf column = nullptr)
        : RankOf(std::move(rank)), ScoreOf(std::move(score)), ColumnOf(std::move(column)) {}
    void Hit(std::string_view word) override { Tally.Add(word); }
    void HitLines(std::string_view lines) override { Tally.AddLines(lines); }
    // Returns the number of lines printed.
    std::uint64_t PrintSorted(TOutput& out);

  private:
    std::uint64_t PrintGroup(TOutput& out, std::size_t group);

    THitTally Tally;
    TRankOf RankOf;
    TRankOf ScoreOf;
    TColumnOf ColumnOf;
};
