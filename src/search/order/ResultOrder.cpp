#include "search/order/ResultOrder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string.h>

namespace {

locale_t AsLocale(void* p) {
    return static_cast<locale_t>(p);
}

} // namespace

void TResultOrder::TLocaleFree::operator()(void* locale) const {
    if (locale != nullptr) {
        freelocale(AsLocale(locale));
    }
}

std::string TResultOrder::UserCollationName() {
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

TResultOrder::TResultOrder(const std::string& localeName) : LocaleText(localeName) {
    if (LocaleText.empty()) {
        LocaleText = "C";
    }
    locale_t loc = newlocale(LC_COLLATE_MASK, LocaleText.c_str(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) {
        // A locale named in the environment but not installed: the user still
        // gets a sorted list, in byte order.
        LocaleText = "C";
        loc = newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(0));
    }
    Locale.reset(loc);
    AllBytes = LocaleText == "C" || LocaleText == "POSIX";
    CheckFastLetters();
}

TResultOrder::~TResultOrder() = default;
TResultOrder::TResultOrder(TResultOrder&&) noexcept = default;
TResultOrder& TResultOrder::operator=(TResultOrder&&) noexcept = default;

void TResultOrder::CheckFastLetters() {
    if (AllBytes) {
        FastLetters = true;
        return;
    }
    // Contractions and reordered letters show up within three letters in the
    // locales we know of ("aa", "ch", "dzs", "y" between i and j). Every word
    // of up to three letters, in byte order, must also be in collation order.
    // Byte order is the order of a walk that visits a word before the words
    // it begins: "", "a", "aa", "aaa", "aab", ..., "aaz", "ab", "aba" ...
    FastLetters = false;
    std::string previous = CollationKey("");
    std::string current;
    // Equal keys would be broken by the bytes, which agree with byte order.
    const auto inOrder = [&](std::string_view word) {
        current.clear();
        AppendCollationKey(word, current);
        if (CompareKeys(previous, current) > 0) {
            return false;
        }
        previous.swap(current);
        return true;
    };
    char word[3];
    for (char a = 'a'; a <= 'z'; ++a) {
        word[0] = a;
        if (!inOrder(std::string_view(word, 1))) {
            return;
        }
        for (char b = 'a'; b <= 'z'; ++b) {
            word[1] = b;
            if (!inOrder(std::string_view(word, 2))) {
                return;
            }
            for (char c = 'a'; c <= 'z'; ++c) {
                word[2] = c;
                if (!inOrder(std::string_view(word, 3))) {
                    return;
                }
            }
        }
    }
    FastLetters = true;
}

void TResultOrder::AppendCollationKey(std::string_view word, std::string& out) const {
    const std::size_t zero = word.find('\0');
    if (zero != std::string_view::npos) {
        word = word.substr(0, zero);
    }
    // strxfrm wants a terminated string; words are views into larger buffers.
    thread_local std::string text;
    text.assign(word.data(), word.size());
    const std::size_t start = out.size();
    // Keys of UTF-8 locales run to about eight bytes per letter; one call
    // is enough for most words.
    std::size_t room = word.size() * 9 + 16;
    out.resize(start + room);
    std::size_t need = strxfrm_l(&out[start], text.c_str(), room, AsLocale(Locale.get()));
    if (need >= room) {
        room = need + 1;
        out.resize(start + room);
        need = strxfrm_l(&out[start], text.c_str(), room, AsLocale(Locale.get()));
    }
    out.resize(start + std::min(need, room - 1));
}

std::string TResultOrder::CollationKey(std::string_view word) const {
    std::string key;
    AppendCollationKey(word, key);
    return key;
}

std::string TResultOrder::SortKey(std::string_view word) const {
    std::string key;
    if (!AllBytes) {
        AppendCollationKey(word, key);
        key.push_back('\0');
    }
    key.append(word.data(), word.size());
    return key;
}

int TResultOrder::CompareBytes(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    if (n != 0) {
        const int c = std::memcmp(a.data(), b.data(), n);
        if (c != 0) {
            return c;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int TResultOrder::Compare(std::string_view a, std::string_view b) const {
    if (IsFastWord(a) && IsFastWord(b)) {
        return CompareBytes(a, b);
    }
    const int byKey = CompareKeys(CollationKey(a), CollationKey(b));
    return byKey != 0 ? byKey : CompareBytes(a, b);
}
