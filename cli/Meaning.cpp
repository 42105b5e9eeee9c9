/*
 * Looks a word up in the meaning sources of the dictionary's language, writes the meanings to
 * standard output, then reports the collected source errors on standard error and turns the
 * outcome into an exit status.
 */
#include "cli/Meaning.h"

#include <cerrno>
#include <cstdio>

#include "cli/FindArgs.h"
#include "cli/Output.h"
#include "search/scan/InOutError.h"

std::string MeaningLine(const TMeaning& meaning) {
    std::string line = meaning.Headword + " (";
    if (!meaning.PartOfSpeech.empty()) {
        line += meaning.PartOfSpeech + ", ";
    }
    return line + meaning.Source + "): " + meaning.Gloss;
}

int RunMeaning(const std::string& word, const std::string& dictionary,
               const TMeaningFolders& folders) {
    const std::string language = DictionaryLanguage(dictionary);
    const TMeanings meanings(language, folders);
    TMeaningLookup lookup = meanings.Lookup(word);
    std::vector<std::string> errors = meanings.OpenErrors();
    errors.insert(errors.end(), lookup.Errors.begin(), lookup.Errors.end());
    try {
        TOutput output;
        for (const TMeaning& meaning : lookup.Meanings) {
            output.AppendLine(MeaningLine(meaning));
        }
        // TOutput has no destructor that flushes, so without this call the buffered lines would be
        // lost; inside the try, a failed write is still caught.
        output.Flush();
    } catch (const TOutputError& e) {
        // A reader that goes away (a closed pipe) has all it wanted.
        if (e.Text == OutputErrorText(EPIPE)) {
            // Returns before the loop below, so source errors go unreported here.
            return 0;
        }
        std::fprintf(stderr, "%s: %s: standard output\n", FindProgram, e.Text.c_str());
        return 2;
    }
    for (const std::string& error : errors) {
        std::fprintf(stderr, "%s: %s\n", FindProgram, error.c_str());
    }
    // One broken source gives 2 even when other sources' meanings were printed.
    if (!errors.empty()) {
        return 2;
    }
    // The note leaves the status alone: with no meanings it is still 1.
    if (!meanings.HasSources()) {
        std::fprintf(stderr, "%s: %s\n", FindProgram, MissingMeaningsText(language).c_str());
    }
    return lookup.Meanings.empty() ? 1 : 0;
}
