/*
 * Opens the meaning sources of one language, asks them in turn for a word and merges the answers,
 * with two small tables that map languages to packages and dictionary file names to languages. The
 * constructor fills WordNet and Databases, and later calls only read them. A failing source costs
 * just its own part: its exception becomes a text in an error list. WordNet also serves the dictd
 * databases, since its base forms are tried where a database lacks the word itself.
 */
#include "search/meanings/Meanings.h"

#include "search/meanings/Dictd.h"
#include "search/meanings/WordNet.h"

#include <algorithm>
#include <dirent.h>

namespace {

// Packages is null for a language that is known but has no package; MissingMeaningsText then gives
// it a sentence of its own.
struct TLanguageDecl {
    const char* Code;
    const char* Name;
    // The Debian packages that provide meanings in the language.
    const char* Packages;
};

constexpr TLanguageDecl Languages[] = {
    {"eng", "English", "wordnet-base or dict-gcide"},
    {"deu", "German", "dict-freedict-deu-eng"},
    {"fra", "French", "dict-freedict-fra-eng"},
    {"spa", "Spanish", "dict-freedict-spa-eng"},
    {"rus", "Russian", nullptr},
};

// Debian's word lists in /usr/share/dict and their language.
constexpr std::pair<const char*, const char*> WordLists[] = {
    {"words", "eng"},           {"american-english", "eng"},
    {"british-english", "eng"}, {"canadian-english", "eng"},
    {"ngerman", "deu"},         {"ogerman", "deu"},
    {"swiss", "deu"},           {"french", "fra"},
    {"spanish", "spa"},         {"russian", "rus"},
};

// A folder that cannot be opened gives an empty list, not an error. The caller has ruled out an
// empty folder name, which back() could not take.
std::vector<std::string> DictdIndexes(const std::string& folder) {
    std::vector<std::string> paths;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return paths;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The size must exceed 6, so a file called just ".index", which would leave an empty
        // database name, is skipped.
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".index") == 0) {
            paths.push_back(folder + (folder.back() == '/' ? "" : "/") + name);
        }
    }
    ::closedir(dir);
    // readdir gives entries in no fixed order; sorting keeps the order of databases, and so of
    // meanings, the same on each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

TMeanings::TMeanings(std::string language, const TMeaningFolders& folders)
    : LanguageCode(std::move(language)) {
    // The member is assigned or extended only after the source's constructor has returned, so a
    // failed open leaves no half-built source behind.
    const auto keep = [&](auto open) {
        try {
            open();
        } catch (const EMeaningDataError& e) {
            Errors.emplace_back(e.what());
        } catch (const std::bad_alloc&) {
            Errors.emplace_back("Out of memory");
        }
    };
    if (LanguageCode == "eng" && !folders.WordNet.empty() &&
        TWordNet::IsInstalled(folders.WordNet)) {
        keep([&] { WordNet = std::make_unique<TWordNet>(folders.WordNet); });
    }
    if (LanguageCode.empty() || folders.Dictd.empty()) {
        return;
    }
    for (const std::string& index : DictdIndexes(folders.Dictd)) {
        const std::size_t slash = index.find_last_of('/');
        // Cuts the folder and the 6 characters of ".index": in
        // "/usr/share/dictd/freedict-deu-eng.index" the slash is at 16 and the size 39, so 16
        // characters from 17 on remain, "freedict-deu-eng".
        const std::string name = index.substr(slash + 1, index.size() - slash - 1 - 6);
        if (DictdDatabaseLanguage(name) == LanguageCode) {
            keep([&] { Databases.push_back(std::make_unique<TDictdDatabase>(index)); });
        }
    }
}

// Defined here because the unique_ptr members need the complete source types, which the header
// only declares.
TMeanings::~TMeanings() = default;

std::vector<std::string> TMeanings::SourceNames() const {
    std::vector<std::string> names;
    if (WordNet) {
        names.emplace_back("WordNet");
    }
    for (const auto& database : Databases) {
        names.push_back(database->Name());
    }
    return names;
}

TMeaningLookup TMeanings::Lookup(std::string_view word) const {
    TMeaningLookup lookup;
    // Meanings are moved over only once find has returned, so a source that fails midway adds its
    // error and none of its meanings.
    const auto add = [&](auto find) {
        try {
            std::vector<TMeaning> found = find();
            std::move(found.begin(), found.end(), std::back_inserter(lookup.Meanings));
        } catch (const EMeaningDataError& e) {
            lookup.Errors.emplace_back(e.what());
        } catch (const std::bad_alloc&) {
            lookup.Errors.emplace_back("Out of memory");
        }
    };
    if (WordNet) {
        add([&] { return WordNet->Lookup(word); });
    }
    // An inflected word that a database lacks is looked up in its base
    // forms, as WordNet's rules give them.
    std::vector<std::string> baseForms;
    // WordNet is opened for "eng" alone, so in other languages baseForms stays empty and the
    // databases see only the word as given.
    if (WordNet && !Databases.empty()) {
        add([&] {
            for (int part = 0; part < TWordNet::PartCount; ++part) {
                for (std::string& form : WordNet->BaseForms(word, part)) {
                    // WordNet joins the words of a phrase with '_', while the databases are asked
                    // with spaces.
                    std::replace(form.begin(), form.end(), '_', ' ');
                    // Several parts of speech can give the same form, as "runs" gives "run" as
                    // noun and verb; one lookup of it is enough.
                    if (std::find(baseForms.begin(), baseForms.end(), form) == baseForms.end()) {
                        baseForms.push_back(std::move(form));
                    }
                }
            }
            // No meanings come from this step: it goes through add for the error handling, and
            // forms gathered before a failure stay in use.
            return std::vector<TMeaning>();
        });
    }
    for (const auto& database : Databases) {
        add([&] {
            std::vector<TMeaning> found = database->Lookup(word);
            // Stops at the first base form that yields something, and tries none when the word
            // itself was found.
            for (std::size_t i = 0; found.empty() && i < baseForms.size(); ++i) {
                found = database->Lookup(baseForms[i]);
            }
            return found;
        });
    }
    return lookup;
}

std::string MissingMeaningsText(std::string_view language) {
    for (const TLanguageDecl& decl : Languages) {
        if (language == decl.Code) {
            if (decl.Packages == nullptr) {
                return std::string("No Debian package provides meanings in ") + decl.Name + ".";
            }
            return std::string("Meanings in ") + decl.Name + " come with the Debian package " +
                   decl.Packages + ".";
        }
    }
    return "No Debian package is known to provide meanings in this dictionary's language.";
}

std::string DictionaryLanguage(std::string_view dictionaryPath) {
    const std::size_t slash = dictionaryPath.find_last_of('/');
    const std::string_view name =
        slash == std::string_view::npos ? dictionaryPath : dictionaryPath.substr(slash + 1);
    // "Dict_" is 5 characters, the code 3 and ".txt" 4, hence 12. The size is tested first, so
    // substr(8) stays in range; the three characters are returned unchecked.
    if (name.size() == 12 && name.substr(0, 5) == "Dict_" && name.substr(8) == ".txt") {
        return std::string(name.substr(5, 3));
    }
    for (const auto& [list, language] : WordLists) {
        if (name == list) {
            return language;
        }
    }
    return "";
}
