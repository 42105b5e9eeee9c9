// Feeds the dictd reader databases made from the input: intact ones, whose
// every entry must be found with its text whatever the chunk length and the
// order of the index lines, and ones with a corrupted index or dictzip
// file, which may only give EMeaningDataError.
#include "search/meanings/Dictd.h"
#include "search/meanings/MeaningText.h"
#include "support/MeaningFiles.h"

#include "MeaningFuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool Found(const std::vector<TMeaning>& meanings, const TDictdEntry& entry) {
    return std::any_of(meanings.begin(), meanings.end(),
                       [&](const TMeaning& m) { return m.Gloss == OneLine(entry.Text); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int mode = input.ConsumeIntegralInRange(0, 3);
    const unsigned chunkLength = input.ConsumeIntegralInRange(1u, 300u);
    std::vector<TDictdEntry> entries;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t i = 0; i < count; ++i) {
        std::string headword = input.ConsumeRandomLengthString(16);
        headword.erase(std::remove_if(headword.begin(), headword.end(),
                                      [](char c) { return c == '\t' || c == '\n'; }),
                       headword.end());
        entries.push_back({headword, input.ConsumeRandomLengthString(400)});
    }
    TDictdFiles files = DictdFiles(entries);
    std::string dictzip = DictzipBytes(files.Text, chunkLength);
    if (files.Text.empty()) {
        // A dictzip file holds at least one chunk.
        dictzip = DictzipBytes(" ", chunkLength);
    }
    switch (mode) {
    case 1:
        files.Index = input.ConsumeRandomLengthString(2000);
        break;
    case 2:
        // A few bytes of the dictzip file changed, or the file cut short.
        for (int edits = input.ConsumeIntegralInRange(1, 4); edits > 0 && !dictzip.empty();
             --edits) {
            const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, dictzip.size());
            if (at == dictzip.size()) {
                dictzip.resize(input.ConsumeIntegralInRange<std::size_t>(0, dictzip.size()));
            } else {
                dictzip[at] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
            }
        }
        break;
    case 3:
        dictzip = input.ConsumeRemainingBytesAsString();
        break;
    default:
        break;
    }
    WriteFuzzFile("test.index", files.Index);
    WriteFuzzFile("test.dict.dz", dictzip);
    try {
        const TDictdDatabase database(FuzzFolder() + "test.index");
        for (const TDictdEntry& entry : entries) {
            const std::vector<TMeaning> meanings = database.Lookup(entry.Headword);
            const bool findable = !entry.Headword.empty() && entry.Headword.compare(0, 3, "00-") &&
                                  entry.Headword.compare(0, 10, "00database");
            if (mode == 0 && findable) {
                Check(Found(meanings, entry));
            }
        }
        database.Lookup(input.ConsumeRandomLengthString(20));
    } catch (const EMeaningDataError&) {
        Check(mode != 0);
    }
    return 0;
}
