#pragma once
// Reading UTF-8 strictly, for the modes that take letters as characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Length of the valid UTF-8 sequence at text[i], with its character in value,
// or 0 when the byte there does not begin one. Overlong forms, surrogates and
// values past U+10FFFF are not valid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i, std::int32_t& value);

// Appends the UTF-8 form of a character (U+0000 to U+10FFFF) to text.
void AppendUtf8(std::int32_t c, std::string& text);
