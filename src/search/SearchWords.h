#pragma once
// The dictionary scan: runs the letter pool test over every line of a
// dictionary and hands the hits to a host (the window, the command-line
// finder or a test).

#include "search/SearchOptions.h"

#include <cstdint>
#include <string>
#include <string_view>

// 1 while a search is requested or running, else 0. Only the host's event
// pump changes it, so the scan reads it before the first line and after
// each progress report (which may come inside a long line).
extern std::uint8_t Searching;

// Lines read between two progress reports.
constexpr int SearchReportInterval = 1000;
// Bytes read after which a report comes even when fewer lines were read, so
// that the window stays responsive on a dictionary of few, huge lines.
constexpr std::uint64_t SearchReportBytes = 4 << 20;

// What the scan needs from whoever runs it.
class TSearchHost {
  public:
    virtual ~TSearchHost() = default;
    // The word field's current text; read once per scan.
    virtual std::string ReadSourceWord() = 0;
    virtual void ClearResults() = 0;
    virtual void AddResult(std::string_view word) = 0;
    // The hits of a stretch of the scan, each followed by a line feed (no
    // hit holds one), in the order found; they come before the report of
    // that stretch. By default each goes to AddResult; a host that keeps
    // hits as lines, as the finder's tally does, takes them at once.
    virtual void AddResults(std::string_view lines);
    virtual void ShowWordCount(std::int64_t hits) = 0;
    // Runs all pending window events and returns.
    virtual void ProcessMessages() = 0;
    // Called once, at the very end of the scan.
    virtual void GoProcess() = 0;
};

// Scans dictFileName. Raises EInOutError when the file cannot be opened or read.
void SearchWords(const std::string& dictFileName, TSearchHost& host);

// The same with the single-word modes of options (its Word is the host's
// source word); the options pass SearchOptionsError and are not phrases.
// Raises EWordQueryError for a pattern the query cannot take. A regular
// file of 16 MiB or more is scanned on several threads as the finder scans
// it (see ParallelScanWorkers); the host then takes the hits and runs its
// events once a share of the file is done, every few milliseconds.
void SearchWords(const std::string& dictFileName, TSearchOptions options, TSearchHost& host);

// Milliseconds between two reports of a phrase search, whether phrases come
// or not.
constexpr int PhraseReportMs = 20;

// The phrase anagrams of the host's source word under options, in the order
// vortello-find --phrases gives them: each phrase its words one space apart,
// as one hit. Reports at the first phrase and then every PhraseReportMs,
// while the dictionary is read too.
void SearchPhrases(const std::string& dictFileName, TSearchOptions options, TSearchHost& host);
