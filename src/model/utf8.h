// The one reading of UTF-8 that every program applies to the texts it shows
// or writes: which bytes are a character, where a text may be cut, and how a
// long text is shortened in the middle.
#pragma once

#include <cstddef>
#include <string>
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

// The two ends a text keeps when it is shortened to `width` bytes with
// "..." between them: (width - 3) / 2 bytes at most from its start and the
// rest from its end, each cut between characters. `text` is longer than
// `width`, and `width` is at least 3.
struct MiddleCut {
  std::string_view head;
  std::string_view tail;
};
MiddleCut cutInTheMiddle(std::string_view text, std::size_t width);

// head, "...", tail.
std::string joinedWithEllipsis(const MiddleCut& cut);

}  // namespace utf8
