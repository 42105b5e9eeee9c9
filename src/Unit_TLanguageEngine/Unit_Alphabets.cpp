/*
 * Turns alphabet .ini files into checked definitions and finds one by name or by path.
 * ReadAlphabetFile reports the problems it detects as EAlphabetError; ListAlphabets gathers those
 * beside the good definitions, so one bad file does not hide the rest, and FindAlphabet searches
 * that list.
 */
#include "Unit_TLanguageEngine/Unit_Alphabets.h"

#include "Unit_TLanguageEngine/Unit_IniFiles.h"

#include <unicode/unistr.h>

#include <cstdint>

namespace {

// Folds case by Unicode rules, not only ASCII: "É" and "é" give the same bytes, while "É" and "E"
// still differ.
std::string FoldedName(const std::string& name) {
    std::string folded;
    icu::UnicodeString::fromUTF8(name).foldCase().toUTF8String(folded);
    return folded;
}

} // namespace

TAlphabetDefinition ReadAlphabetFile(const std::string& path) {
    const auto fail = [&](const std::string& why) {
        return EAlphabetError("Alphabet file " + path + ": " + why);
    };
    std::string text;
    try {
        text = ReadIniFileText(path);
    } catch (const EFOpenError& e) {
        // Changed to EAlphabetError because that is the only type ListAlphabets catches per file.
        throw EAlphabetError(e.what());
    }
    if (text.empty()) {
        throw fail("missing or empty");
    }
    const TIniFile ini(std::move(text));
    TAlphabetDefinition definition;
    definition.Name = ini.ReadLast("Alphabet", "Name").value_or("");
    if (definition.Name.empty()) {
        throw fail("[Alphabet] has no Name");
    }
    definition.FoldAccents =
        StrToIntDef(ini.ReadLast("Alphabet", "FoldAccents").value_or("0"), 0) != 0;
    for (const auto& [tile, value] : ini.ReadSectionValues("Tiles")) {
        // The default of -1 lets a value that is no number fail the same test as a negative one.
        const std::int32_t points = StrToIntDef(value, -1);
        if (points < 0) {
            throw fail("tile " + tile + " has no value of 0 or more");
        }
        definition.Tiles.emplace_back(tile, points);
    }
    definition.Folds = ini.ReadSectionValues("Folds");
    try {
        // Built only so that its constructor can reject the definition; the object itself is
        // dropped.
        const TAlphabet check(definition);
    } catch (const EAlphabetError& e) {
        throw fail(e.what());
    }
    return definition;
}

TAlphabetList ListAlphabets(const std::string& dir) {
    TAlphabetList list;
    // dir is joined without a separator, so it must end in one.
    const TIniFile settings = TIniFile::Load(dir + "LangSettings.ini");
    for (const auto& [key, file] : settings.ReadSectionValues("Alphabets")) {
        try {
            list.Alphabets.push_back(ReadAlphabetFile(dir + file));
        } catch (const EAlphabetError& e) {
            list.Errors.emplace_back(e.what());
        }
    }
    return list;
}

TAlphabetDefinition FindAlphabet(const std::string& dir, const std::string& nameOrFile) {
    // A slash, or an ending of .ini in any case, makes it a path, which is then opened without
    // dir. The length test keeps the subtraction from wrapping.
    const bool isFile =
        nameOrFile.find('/') != std::string::npos ||
        (nameOrFile.size() > 4 && SameText(nameOrFile.substr(nameOrFile.size() - 4), ".ini"));
    if (isFile) {
        return ReadAlphabetFile(nameOrFile);
    }
    const TAlphabetList list = ListAlphabets(dir);
    for (const TAlphabetDefinition& definition : list.Alphabets) {
        if (FoldedName(definition.Name) == FoldedName(nameOrFile)) {
            return definition;
        }
    }
    std::string known;
    for (const TAlphabetDefinition& definition : list.Alphabets) {
        known += (known.empty() ? "" : ", ") + definition.Name;
    }
    throw EAlphabetError(
        "no alphabet named " + nameOrFile +
        (known.empty() ? std::string(" (none installed)") : " (installed: " + known + ")"));
}
