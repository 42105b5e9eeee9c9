/*
 * Finds English meanings by reducing a word to forms the index holds, taking each form's synset
 * offsets from its index line and reading the data lines at those offsets. The constructor builds
 * one TPart per part of speech, and its position in Parts is the number that PartDecl and
 * BaseForms use too. Lookup runs BaseForms, then Synsets, then ReadLineAt for each part. Lookups
 * change no member. Text from the files is checked before use, and a malformed line ends the whole
 * lookup with an exception.
 */
#include "search/meanings/WordNet.h"

#include "search/meanings/MeaningText.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

struct TPartDecl {
    const char* File; // "noun": index.noun, data.noun, noun.exc
    const char* Name; // as TMeaning names it
    // The suffix rules: an ending and what replaces it, tried in this order.
    std::vector<std::pair<std::string_view, std::string_view>> Rules;
};

// index must be below TWordNet::PartCount; it is not checked. The table is built on the first
// call, which the language makes safe when several threads arrive at once.
const TPartDecl& PartDecl(std::size_t index) {
    static const TPartDecl Decls[] = {
        {"noun",
         "noun",
         {{"s", ""},
          {"ses", "s"},
          {"xes", "x"},
          {"zes", "z"},
          {"ches", "ch"},
          {"shes", "sh"},
          {"men", "man"},
          {"ies", "y"}}},
        {"verb",
         "verb",
         {{"s", ""},
          {"ies", "y"},
          {"es", "e"},
          {"es", ""},
          {"ed", "e"},
          {"ed", ""},
          {"ing", "e"},
          {"ing", ""}}},
        {"adj", "adjective", {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}}},
        {"adv", "adverb", {}},
    };
    return Decls[index];
}

// A data line longer than this is malformed: real ones stay below 16 KiB.
constexpr std::size_t MaxDataLine = 256 << 10;
// A lemma with more senses than this is malformed: real ones have up to 75.
constexpr std::uint64_t MaxSenses = 1000;
// An exception list is read whole; real ones are below 64 KiB.
constexpr std::uint64_t MaxExceptionFile = 16 << 20;

bool FileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Without a space the whole line is the field, as find then gives npos; a line that starts with a
// space has an empty field.
std::string_view FirstField(std::string_view line) {
    return line.substr(0, line.find(' '));
}

// The line of index that starts with lemma and a space; empty when none.
// The lines are in byte order of their first field (the licence lines,
// which start with a space, come first).
std::string_view FindIndexLine(std::string_view index, std::string_view lemma) {
    // Compares first fields, not whole lines, since that is the order of the file. Licence lines
    // have an empty field, which sorts before every lemma and keeps the search valid. An empty
    // lemma would match such a line, so callers must rule it out.
    const std::size_t pos =
        LowerBoundLine(index, [lemma](std::string_view line) { return FirstField(line) < lemma; });
    const std::string_view line = LineAt(index, pos);
    return FirstField(line) == lemma ? line : std::string_view();
}

// Takes digits only, with no sign or blanks; leading zeros are fine, so "00001740" gives 1740. The
// limit of 12 digits keeps the value below 2^48 even in base 16, so it cannot overflow. On failure
// value may already have been changed.
bool ParseCount(std::string_view text, std::uint64_t& value, int base = 10) {
    if (text.empty() || text.size() > 12) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return true;
}

} // namespace

// Index and Data are either both set or both null; null marks a part of speech whose files are
// missing.
struct TWordNet::TPart {
    std::unique_ptr<TMeaningFile> Index;
    std::unique_ptr<TMeaningFile> Data;
    // Inflected form -> base forms.
    std::map<std::string, std::vector<std::string>, std::less<>> Exceptions;
};

// Changes ASCII by hand, so the locale has no say and the bytes of other UTF-8 letters stay as
// they are: "New York" becomes "new_york".
std::string WordNetLemma(std::string_view word) {
    std::string lemma(word);
    for (char& c : lemma) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == ' ') {
            c = '_';
        }
    }
    return lemma;
}

bool TWordNet::IsInstalled(const std::string& folder) {
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    return FileExists(dir + "index.noun") && FileExists(dir + "data.noun");
}

TWordNet::TWordNet(const std::string& folder) {
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    bool any = false;
    for (std::size_t i = 0; i < std::size_t{PartCount}; ++i) {
        auto part = std::make_unique<TPart>();
        const std::string name = PartDecl(i).File;
        if (FileExists(dir + "index." + name) && FileExists(dir + "data." + name)) {
            part->Index = std::make_unique<TMeaningFile>(dir + "index." + name, true);
            part->Data = std::make_unique<TMeaningFile>(dir + "data." + name);
            any = true;
        }
        const std::string excPath = dir + name + ".exc";
        if (part->Index && FileExists(excPath)) {
            const TMeaningFile exc(excPath);
            // Checked before Read, so that an oversized file is never loaded into memory.
            if (exc.Size() > MaxExceptionFile) {
                RaiseMeaningDataError(excPath, "too large for an exception list");
            }
            const std::string text = exc.Read(0, static_cast<std::size_t>(exc.Size()));
            std::size_t lineNumber = 0;
            for (std::size_t pos = 0; pos < text.size();) {
                std::size_t end = text.find('\n', pos);
                if (end == std::string::npos) {
                    end = text.size();
                }
                // Blank lines are counted too, so the number in an error message is the line's
                // real place in the file.
                ++lineNumber;
                const std::vector<std::string_view> fields =
                    SplitFields(std::string_view(text).substr(pos, end - pos));
                // Advances before the blank line test below, whose continue would otherwise loop
                // on the same line for ever. After a last line without a line break pos is one
                // past the size, which ends the loop.
                pos = end + 1;
                if (fields.empty()) {
                    continue;
                }
                if (fields.size() < 2) {
                    RaiseMeaningDataError(excPath, "line " + std::to_string(lineNumber) +
                                                       " has no base form");
                }
                // An inflected form that has several lines collects the base forms of all of them,
                // in file order.
                auto& bases = part->Exceptions[std::string(fields[0])];
                for (std::size_t f = 1; f < fields.size(); ++f) {
                    bases.emplace_back(fields[f]);
                }
            }
        }
        // A missing part is pushed as well, with null files, so that the positions of the later
        // parts still match their numbers.
        Parts.push_back(std::move(part));
    }
    if (!any) {
        RaiseMeaningDataError(dir, "no WordNet index and data files");
    }
}

TWordNet::~TWordNet() = default;

// The part must have its index open. An empty result means an unknown lemma; a line that is there
// but does not add up throws.
std::vector<std::uint64_t> TWordNet::Synsets(const TPart& part, std::string_view lemma) const {
    if (lemma.empty()) {
        return {};
    }
    const std::string_view line = FindIndexLine(part.Index->Bytes(), lemma);
    if (line.empty()) {
        return {};
    }
    // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt
    // synset_offset...
    const std::vector<std::string_view> fields = SplitFields(line);
    const auto malformed = [&]() {
        RaiseMeaningDataError(part.Index->Path(),
                              "malformed line for '" + std::string(lemma) + "'");
    };
    std::uint64_t synsetCount = 0;
    std::uint64_t pointerCount = 0;
    if (fields.size() < 4 || !ParseCount(fields[2], synsetCount) ||
        !ParseCount(fields[3], pointerCount)) {
        malformed();
    }
    // Four fixed fields, the pointer symbols and two more counts come before the offsets. With 2
    // pointers and 3 synsets the offsets start at field 8 and the line must have exactly 11
    // fields; one more or fewer is malformed.
    const std::uint64_t first = 4 + pointerCount + 2;
    if (pointerCount > fields.size() || synsetCount > MaxSenses || synsetCount > fields.size() ||
        first + synsetCount != fields.size()) {
        malformed();
    }
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t i = first; i < fields.size(); ++i) {
        std::uint64_t offset = 0;
        if (!ParseCount(fields[i], offset)) {
            malformed();
        }
        offsets.push_back(offset);
    }
    return offsets;
}

std::vector<std::string> TWordNet::BaseForms(std::string_view word, int partOfSpeech) const {
    std::vector<std::string> forms;
    if (partOfSpeech < 0 || static_cast<std::size_t>(partOfSpeech) >= Parts.size()) {
        return forms;
    }
    const TPart& part = *Parts[static_cast<std::size_t>(partOfSpeech)];
    if (!part.Index) {
        return forms;
    }
    const std::string lemma = WordNetLemma(word);
    // Keeps a proposed form only if it is new and in the index, so the rules may propose nonsense
    // freely. The test for empty matters: the noun rule for "s" turns the word "s" into an empty
    // form, which would match a licence line.
    const auto add = [&](std::string form) {
        if (!form.empty() && std::find(forms.begin(), forms.end(), form) == forms.end() &&
            !FindIndexLine(part.Index->Bytes(), form).empty()) {
            forms.push_back(std::move(form));
        }
    };
    if (lemma.empty()) {
        return forms;
    }
    // The word itself goes first, so its own senses precede those of its base forms.
    add(lemma);
    if (const auto exc = part.Exceptions.find(lemma); exc != part.Exceptions.end()) {
        for (const std::string& base : exc->second) {
            add(base);
        }
    }
    // Each matching rule is tried, even after a hit or an exception: as a verb "hoped" gives both
    // "hope" and "hop". The endings are matched at the end of the whole phrase, so a plural inside
    // one is reduced only if the exception list has it.
    for (const auto& [ending, replacement] :
         PartDecl(static_cast<std::size_t>(partOfSpeech)).Rules) {
        // The size is compared first, as the subtraction would wrap for a word shorter than the
        // ending.
        if (lemma.size() >= ending.size() &&
            std::string_view(lemma).substr(lemma.size() - ending.size()) == ending) {
            add(lemma.substr(0, lemma.size() - ending.size()) + std::string(replacement));
        }
    }
    return forms;
}

std::vector<TMeaning> TWordNet::Lookup(std::string_view word) const {
    std::vector<TMeaning> meanings;
    // Counts whole data lines, not just glosses, over all parts and forms, so the limit holds for
    // the answer as a whole.
    std::size_t total = 0;
    for (std::size_t p = 0; p < Parts.size(); ++p) {
        const TPart& part = *Parts[p];
        // BaseForms returns nothing for a part without files, so the null Index and Data of such a
        // part are not touched in the loop.
        for (const std::string& form : BaseForms(word, static_cast<int>(p))) {
            // The meaning carries the form that was found, not the word asked for: "mice" is shown
            // under "mouse".
            std::string headword = form;
            std::replace(headword.begin(), headword.end(), '_', ' ');
            for (const std::uint64_t offset : Synsets(part, form)) {
                const std::string line = ReadLineAt(*part.Data, offset, MaxDataLine);
                total += line.size();
                if (total > MaxMeaningBytes) {
                    RaiseMeaningDataError(part.Data->Path(), "the meanings of '" +
                                                                 std::string(word) +
                                                                 "' are too long to show");
                }
                // synset_offset lex_filenum ss_type w_cnt word lex_id ... | gloss
                const std::vector<std::string_view> fields =
                    SplitFields(std::string_view(line).substr(0, line.find('|')));
                std::uint64_t lineOffset = 0;
                // A data line repeats its own offset in its first field. Comparing the two catches
                // an index that does not belong to this data file, or an offset that points into
                // the middle of a line.
                if (fields.size() < 3 || !ParseCount(fields[0], lineOffset) ||
                    lineOffset != offset) {
                    RaiseMeaningDataError(part.Data->Path(),
                                          "no synset at offset " + std::to_string(offset));
                }
                const std::size_t bar = line.find('|');
                // A line without a bar still counts as a meaning, with an empty gloss.
                std::string gloss =
                    bar == std::string::npos ? std::string() : OneLine(line.substr(bar + 1));
                meanings.push_back({"WordNet", headword, PartDecl(p).Name, std::move(gloss)});
            }
        }
    }
    return meanings;
}
