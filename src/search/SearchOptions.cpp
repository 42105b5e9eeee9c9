#include "search/SearchOptions.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string_view>

namespace {

// The first option phrase mode cannot take, if any.
std::optional<TSearchOption> NotWithPhrases(const TSearchOptions& options) {
    if (options.Blanks) {
        return TSearchOption::Blanks;
    }
    if (options.Pattern) {
        return TSearchOption::Pattern;
    }
    if (options.Exact) {
        return TSearchOption::Exact;
    }
    return std::nullopt;
}

TSearchOptionsError OptionError(TSearchOptionsErrorKind kind, TSearchOption option) {
    TSearchOptionsError error;
    error.Kind = kind;
    error.Option = option;
    return error;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Letters as characters find and count exactly what bytes do when every
// character a hit can hold is one byte: the word is ASCII alone, no blank
// may stand for another character, no case folding maps one onto ASCII
// (the Kelvin sign folds onto k), and the pattern is ASCII too. The scan
// then decides alone, as for bytes, with no second test of each hit.
bool CharsAreBytes(const TSearchOptions& options) {
    return options.Letters == TLetterMode::Chars && options.Blanks.value_or(0) == 0 &&
           !options.IgnoreCase && !options.Alphabet && IsAscii(options.Word) &&
           (!options.Pattern || IsAscii(*options.Pattern));
}

} // namespace

TLetterMode LocaleLetterMode() {
    // Asked of a locale object of its own, so that the program's own
    // locale (and with it every other C library call) stays as it is.
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return TLetterMode::Bytes;
    }
    const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, user), "UTF-8") == 0;
    ::freelocale(user);
    return utf8 ? TLetterMode::Chars : TLetterMode::Bytes;
}

TSearchOptionsError SearchOptionsErrorOf(const EWordQueryError& error) {
    TSearchOptionsError result;
    switch (error.Kind) {
    case TWordQueryErrorKind::BlanksRange:
        result.Kind = TSearchOptionsErrorKind::OutOfRange;
        result.Option = TSearchOption::Blanks;
        result.High = TSearchOptions::MaxBlanks;
        break;
    case TWordQueryErrorKind::WordNotInAlphabet:
        result.Kind = TSearchOptionsErrorKind::WordNotInAlphabet;
        break;
    case TWordQueryErrorKind::PatternNotInAlphabet:
        result.Kind = TSearchOptionsErrorKind::PatternNotInAlphabet;
        result.Option = TSearchOption::Pattern;
        break;
    case TWordQueryErrorKind::PatternRangeNotInAlphabet:
        result.Kind = TSearchOptionsErrorKind::PatternRangeNotInAlphabet;
        result.Option = TSearchOption::Pattern;
        break;
    case TWordQueryErrorKind::PatternBackslashAtEnd:
        result.Kind = TSearchOptionsErrorKind::PatternBackslashAtEnd;
        result.Option = TSearchOption::Pattern;
        break;
    case TWordQueryErrorKind::PatternUnclosedSet:
        result.Kind = TSearchOptionsErrorKind::PatternUnclosedSet;
        result.Option = TSearchOption::Pattern;
        break;
    }
    result.Letters = error.Letters;
    result.Alphabet = error.Alphabet;
    return result;
}

TSearchOptionsError SearchOptionsError(const TSearchOptions& options) {
    using Kind = TSearchOptionsErrorKind;
    if (options.Blanks > TSearchOptions::MaxBlanks) {
        TSearchOptionsError error = OptionError(Kind::OutOfRange, TSearchOption::Blanks);
        error.Value = *options.Blanks;
        error.High = TSearchOptions::MaxBlanks;
        return error;
    }
    if (options.MaxWords &&
        (*options.MaxWords == 0 || *options.MaxWords > TSearchOptions::MaxPhraseWords)) {
        TSearchOptionsError error = OptionError(Kind::OutOfRange, TSearchOption::MaxWords);
        error.Value = *options.MaxWords;
        error.Low = 1;
        error.High = TSearchOptions::MaxPhraseWords;
        return error;
    }
    if (options.MinLetters && options.MaxLetters && *options.MinLetters > *options.MaxLetters) {
        return OptionError(Kind::MinAboveMax, TSearchOption::MinLetters);
    }
    if (!options.Phrases) {
        if (options.MaxWords) {
            return OptionError(Kind::NeedsPhrases, TSearchOption::MaxWords);
        }
    } else if (const std::optional<TSearchOption> option = NotWithPhrases(options)) {
        return OptionError(Kind::NotWithPhrases, *option);
    }
    if (options.Phrases && options.Alphabet) {
        // Each word of the source is cut into tiles on its own.
        try {
            TPhraseSearch(options.Word, PhraseOptionsOf(options));
        } catch (const EWordQueryError& e) {
            return SearchOptionsErrorOf(e);
        }
    } else if (options.Pattern || options.Alphabet) {
        // The query compiles the pattern as the search will, letters and
        // case as given, and cuts the word into the alphabet's tiles, so its
        // complaint is the one a search would raise.
        try {
            TWordQuery(options.Alphabet ? std::string_view(options.Word) : std::string_view(),
                       WordModesOf(options));
        } catch (const EWordQueryError& e) {
            return SearchOptionsErrorOf(e);
        }
    }
    return {};
}

bool HasWordMode(const TSearchOptions& options) {
    return options.Blanks.value_or(0) > 0 || options.MinLetters || options.MaxLetters ||
           options.Exact || options.Pattern ||
           (options.Letters != TLetterMode::Bytes && !CharsAreBytes(options)) ||
           options.IgnoreCase || options.Alphabet;
}

TWordModes WordModesOf(const TSearchOptions& options) {
    TWordModes modes;
    modes.Blanks = options.Blanks.value_or(0);
    modes.MinLetters = options.MinLetters.value_or(modes.MinLetters);
    modes.MaxLetters = options.MaxLetters.value_or(modes.MaxLetters);
    modes.Exact = options.Exact;
    modes.HasPattern = options.Pattern.has_value();
    modes.Pattern = options.Pattern.value_or("");
    modes.Chars = options.Letters == TLetterMode::Chars && !CharsAreBytes(options);
    modes.IgnoreCase = options.IgnoreCase;
    modes.Alphabet = options.Alphabet;
    return modes;
}

TPhraseOptions PhraseOptionsOf(const TSearchOptions& options) {
    TPhraseOptions phrases;
    phrases.MaxWords = options.MaxWords.value_or(0);
    phrases.MinLetters = options.MinLetters.value_or(phrases.MinLetters);
    phrases.MaxLetters = options.MaxLetters.value_or(phrases.MaxLetters);
    phrases.Chars = options.Letters == TLetterMode::Chars;
    phrases.IgnoreCase = options.IgnoreCase;
    phrases.Alphabet = options.Alphabet;
    return phrases;
}
