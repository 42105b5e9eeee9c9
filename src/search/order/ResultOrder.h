#pragma once
// The order of the result list, shared by the window and `vortello-find --sort`:
// the collation of the user's locale applied to a word's text up to its first
// zero byte, ties broken by comparing all of the word's bytes (shorter first
// when one is a prefix of the other). Any bytes are allowed, invalid UTF-8
// included; the order is always a strict weak order (identical bytes are the
// only equal words), so it is safe for std::sort and for merging.
//
// Plain C library collation (newlocale + strxfrm_l) rather than Qt, so that the
// core stays free of Qt. The process-wide locale is never touched.
//
// Speed: a word made only of the lowercase ASCII letters a-z (or the empty
// word) is a "fast word" when the locale orders such words exactly as their
// bytes; two fast words then compare with memcmp. This is checked once, when
// the order is built, against every word of up to three such letters, and is
// off for locales where it fails (Danish "aa", Czech "ch", Lithuanian "y"...).
// Under the "C"/"POSIX" locale every word is a fast word. Other words are
// compared through their collation keys (CollationKey), which a caller that
// compares a word often should compute once and keep.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TResultOrder {
  public:
    // The collation locale named by the environment: LC_ALL, else LC_COLLATE,
    // else LANG (the first that is set and not empty), else "C".
    static std::string UserCollationName();

    // Builds the order of the named locale; a locale that is not installed
    // falls back to "C" (see LocaleText). The default is the user's locale.
    explicit TResultOrder(const std::string& localeName = UserCollationName());
    ~TResultOrder();
    TResultOrder(TResultOrder&&) noexcept;
    TResultOrder& operator=(TResultOrder&&) noexcept;
    TResultOrder(const TResultOrder&) = delete;
    TResultOrder& operator=(const TResultOrder&) = delete;

    // The locale actually in use ("C" after a fallback).
    const std::string& LocaleName() const { return LocaleText; }
    // True when the words of a-z compare as bytes in this locale.
    bool FastPathEnabled() const { return FastLetters; }

    // True when `word` may be compared with another fast word by its bytes.
    bool IsFastWord(std::string_view word) const {
        if (AllBytes) {
            return true;
        }
        if (!FastLetters) {
            return false;
        }
        for (unsigned char c : word) {
            if (c < 'a' || c > 'z') {
                return false;
            }
        }
        return true;
    }

    // Appends the locale's collation key (strxfrm) of the text of `word` before
    // its first zero byte. The key holds no zero byte; keys compare as unsigned
    // bytes, a key that is a prefix of another comes first.
    void AppendCollationKey(std::string_view word, std::string& out) const;
    std::string CollationKey(std::string_view word) const;

    // A byte string whose plain (std::string) order is this order: the
    // collation key, a zero byte, then the word's bytes. For tests and for
    // callers that sort a few words; THitList stores less than this.
    std::string SortKey(std::string_view word) const;

    // <0, 0 or >0 as a comes before, equals or comes after b.
    int Compare(std::string_view a, std::string_view b) const;
    bool Less(std::string_view a, std::string_view b) const { return Compare(a, b) < 0; }

    // Byte comparison: memcmp, then the shorter first.
    static int CompareBytes(std::string_view a, std::string_view b);
    // Collation-key comparison, as described at AppendCollationKey.
    static int CompareKeys(std::string_view a, std::string_view b) { return CompareBytes(a, b); }

  private:
    struct TLocaleFree {
        void operator()(void* locale) const;
    };
    void CheckFastLetters();

    std::string LocaleText;
    std::unique_ptr<void, TLocaleFree> Locale; // a locale_t
    bool AllBytes = false;
    bool FastLetters = false;
};
