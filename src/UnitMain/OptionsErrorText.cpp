/*
 * Turns a search options error into a message in the window's wording. WindowOptionsErrorText
 * picks the message by the error's kind, and Worded fills its numbered places with values from the
 * error and with captions that Caption has stripped for quoting. The order of the arguments at
 * each call fixes which number stands for what, so message texts and calls must change together.
 */
#include "UnitMain/OptionsErrorText.h"

#include "Unit_ConstsAndStrings/Unit_ConstsAndStrings.h"

#include <initializer_list>

namespace {

// A control's caption as an error quotes it: without its accelerator's &
// and the colon (and space) that lead to the control.
std::string Caption(TAddedMessage caption) {
    // For example, "M&in letters: " becomes "Min letters". A doubled & is dropped as well.
    std::string text;
    for (const char c : Msg(caption)) {
        if (c != '&') {
            text += c;
        }
    }
    // Colons and spaces are removed in whatever order they end the text; the empty test keeps
    // back() valid when nothing else is left.
    while (!text.empty() && (text.back() == ':' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string OptionCaption(TSearchOption option) {
    switch (option) {
    case TSearchOption::Blanks:
        return Caption(amsgBlanksCaption);
    case TSearchOption::MinLetters:
        return Caption(amsgMinLettersCaption);
    case TSearchOption::MaxLetters:
        return Caption(amsgMaxLettersCaption);
    case TSearchOption::Exact:
        return Caption(amsgExactCaption);
    case TSearchOption::Pattern:
        return Caption(amsgPatternCaption);
    case TSearchOption::Sort:
        return Caption(amsgSortOption);
    case TSearchOption::SortByScore:
    case TSearchOption::Score:
        return Caption(amsgScoreColumn);
    case TSearchOption::Phrases:
        return Caption(amsgPhrasesCaption);
    case TSearchOption::MaxWords:
        return Caption(amsgPhraseWordsCaption);
    case TSearchOption::Common:
    case TSearchOption::Commonness:
        return ""; // the finder's alone: the window never sets them
    }
    return "";
}

// The message with %1, %2, ... replaced by the arguments in order.
std::string Worded(TAddedMessage message, std::initializer_list<std::string> args) {
    const std::string& text = Msg(message);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // One digit is read, so %12 means argument 1 followed by the character 2. A % at the end
        // gives 0, and a character below '0' wraps to a huge number; both fail the range test, and
        // the % is copied as it stands.
        const std::size_t n = i + 1 < text.size() ? std::size_t(text[i + 1] - '0') : 0;
        if (text[i] == '%' && n >= 1 && n <= args.size()) {
            // The argument goes straight to out and is not scanned again, so a % inside it stays
            // literal.
            out += *(args.begin() + (n - 1));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string WindowOptionsErrorText(const TSearchOptionsError& error) {
    using Kind = TSearchOptionsErrorKind;
    const std::string option = OptionCaption(error.Option);
    switch (error.Kind) {
    case Kind::None:
        return "";
    case Kind::OutOfRange:
        // With limits 1 and 20 and the value 25, %1 is the option's caption, %2 is 1, %3 is 20 and
        // %4 is 25.
        return Worded(amsgErrorOutOfRange,
                      {option, std::to_string(error.Low), std::to_string(error.High),
                       std::to_string(error.Value)});
    case Kind::MinAboveMax:
        // Names both controls whatever error.Option holds, because the conflict lies between the
        // two.
        return Worded(amsgErrorMinAboveMax,
                      {Caption(amsgMinLettersCaption), Caption(amsgMaxLettersCaption)});
    case Kind::NeedsAlphabet:
        return Worded(amsgErrorNeedsAlphabet, {option});
    case Kind::NeedsPhrases:
        return Worded(amsgErrorNeedsPhrases, {option, Caption(amsgPhrasesCaption)});
    case Kind::NotWithPhrases:
        return Worded(amsgErrorNotWithPhrases, {option, Caption(amsgPhrasesCaption)});
    case Kind::WordNotInAlphabet:
        return Worded(amsgErrorWordNotInAlphabet, {error.Alphabet});
    case Kind::PatternNotInAlphabet:
        return Worded(amsgErrorPatternNotInAlphabet, {error.Letters, error.Alphabet});
    case Kind::PatternRangeNotInAlphabet:
        return Worded(amsgErrorPatternRangeNotInAlphabet, {error.Letters, error.Alphabet});
    case Kind::PatternBackslashAtEnd:
        return Msg(amsgErrorPatternBackslashAtEnd);
    case Kind::PatternUnclosedSet:
        return Msg(amsgErrorPatternUnclosedSet);
    }
    return "";
}
