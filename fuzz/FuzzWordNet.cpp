// Feeds the WordNet reader databases made from the input: intact ones,
// whose every lemma must be found with its glosses in order, and ones with
// an index, data or exception file replaced or corrupted, which may only
// give EMeaningDataError.
#include "search/meanings/MeaningText.h"
#include "search/meanings/WordNet.h"
#include "support/MeaningFiles.h"

#include "MeaningFuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

// Aborts instead of throwing, so a failed check inside the try block below cannot be mistaken for
// a reader's error, and the fuzzer records the input as a crash.
void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A lemma as WordNet writes it: lower-case letters and '_', '-', '.'.
std::string Lemma(FuzzedDataProvider& input) {
    std::string lemma;
    for (std::size_t n = input.ConsumeIntegralInRange<std::size_t>(1, 8); n > 0; --n) {
        // The literal has 29 characters, so indexes 0 to 28 reach each of them but not the
        // terminating null; 26 gives '_'.
        lemma += "abcdefghijklmnopqrstuvwxyz_-."[input.ConsumeIntegralInRange(0, 28)];
    }
    return lemma;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int mode = input.ConsumeIntegralInRange(0, 4);
    std::vector<TWordNetSense> senses;
    for (std::size_t n = input.ConsumeIntegralInRange<std::size_t>(0, 10); n > 0; --n) {
        std::string gloss = input.ConsumeRandomLengthString(80);
        // A line break inside a gloss would split its record in the line-based data file.
        std::replace(gloss.begin(), gloss.end(), '\n', ' ');
        senses.push_back({Lemma(input), gloss});
    }
    TWordNetPart noun = WordNetPart('n', senses);
    std::string exceptions;
    for (std::size_t n = input.ConsumeIntegralInRange<std::size_t>(0, 3); n > 0; --n) {
        // These pairs are unrelated to the senses and are present in mode 0 too, where the lemmas
        // must still be found.
        exceptions += Lemma(input) + " " + Lemma(input) + "\n";
    }
    // Modes 3 and 4 both pick the exceptions: 3 replaces them whole, 4 edits them like 1 and 2.
    // Mode 0 leaves the target untouched.
    std::string* target = mode == 1 ? &noun.Index : mode == 2 ? &noun.Data : &exceptions;
    if (mode == 3) {
        *target = input.ConsumeRandomLengthString(500);
    } else if (mode != 0) {
        for (int edits = input.ConsumeIntegralInRange(1, 4); edits > 0 && !target->empty();
             --edits) {
            // The range includes the size itself, which stands for a cut: with 10 bytes, 3
            // overwrites byte 3, while 10 shortens the file to between 0 and 10 bytes. A cut to
            // nothing ends the loop.
            const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, target->size());
            if (at == target->size()) {
                target->resize(input.ConsumeIntegralInRange<std::size_t>(0, target->size()));
            } else {
                (*target)[at] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
            }
        }
    }
    WriteFuzzFile("index.noun", noun.Index);
    WriteFuzzFile("data.noun", noun.Data);
    WriteFuzzFile("noun.exc", exceptions);
    try {
        const TWordNet wordNet(FuzzFolder());
        for (const TWordNetSense& sense : senses) {
            const std::vector<TMeaning> meanings = wordNet.Lookup(sense.Lemma);
            if (mode == 0) {
                std::string headword = sense.Lemma;
                // Lookup gives headwords with spaces, so the lemma "a_b" is expected as "a b".
                std::replace(headword.begin(), headword.end(), '_', ' ');
                // One match is enough, since several senses may share a lemma.
                Check(std::any_of(meanings.begin(), meanings.end(), [&](const TMeaning& m) {
                    return m.Headword == headword && m.Gloss == OneLine(sense.Gloss);
                }));
            }
        }
        wordNet.Lookup(input.ConsumeRandomLengthString(20));
    } catch (const EMeaningDataError&) {
        // Intact files must not be refused; an exception of another type escapes and stops the run
        // in every mode.
        Check(mode != 0);
    }
    return 0;
}
