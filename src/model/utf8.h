// The one reading of UTF-8 that every program applies to the texts it shows
// or writes: which bytes are a character, and where a text may be cut.
#pragma once

#include <cstddef>
#include <string_view>

namespace utf8 {

// The length, 1 to 4 bytes, of the well-formed UTF-8 character that starts
// `text`, or 0 when its first bytes are none: a stray continuation byte, an
// overlong form, a surrogate, a code point past U+10FFFF, or a character cut
// short by the end of `text`. 0 for an empty `text`.
std::size_t characterLength(std::string_view text);

// Whether `byte` continues a character begun before it (10xxxxxx): such a
// byte starts no character and takes no column of its own.
constexpr bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether all of `text` is well-formed UTF-8.
bool isValid(std::string_view text);

// The nearest position at or before `position` that no continuation byte
// stands at: a cut there splits no character of a well-formed text.
// `position` may be text.size(), which is returned as it is.
std::size_t cutAtOrBefore(std::string_view text, std::size_t position);

// The same, searching at or after `position`; text.size() when none is left.
std::size_t cutAtOrAfter(std::string_view text, std::size_t position);

}  // namespace utf8
