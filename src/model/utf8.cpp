// Well-formed UTF-8 as the standard defines it, read a byte at a time.
#include "model/utf8.h"

namespace utf8 {

// Looks only at the first character; 0 means that the text is empty or starts with a malformed or
// cut-off sequence.
std::size_t characterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  // The second byte's range is narrower after some leads: that is what
  // rules out overlong forms, surrogates and code points past U+10FFFF.
  const auto inRange = [&](std::size_t index, unsigned char low, unsigned char high) {
    // The size test comes first, so a sequence cut off by the end of the text fails without a read
    // past it.
    return index < text.size() && byte(index) >= low && byte(index) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return inRange(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // E0 80 80 would be an overlong form and ED A0 80 the surrogate U+D800; both fail on the
    // second byte.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return inRange(1, low, high) && inRange(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return inRange(1, low, high) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// Each step advances by at least one byte, so the loop ends; an empty text is valid.
bool isValid(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t length = characterLength(text.substr(position));
    if (length == 0) return false;
    position += length;
  }
  return true;
}

// A position inside a character moves back to its lead byte: 2 in the three bytes of "€" becomes
// 0, while cutAtOrAfter gives 3.
std::size_t cutAtOrBefore(std::string_view text, std::size_t position) {
  while (position > 0 && position < text.size() && isContinuationByte(text[position])) --position;
  return position;
}

std::size_t cutAtOrAfter(std::string_view text, std::size_t position) {
  while (position < text.size() && isContinuationByte(text[position])) ++position;
  return position;
}

MiddleCut cutInTheMiddle(std::string_view text, std::size_t width) {
  constexpr std::size_t kEllipsisBytes = 3;
  // A width of 10 leaves 7 bytes: 3 for the head, 4 for the tail. The subtractions are unsigned,
  // so width must be at least 3 and the text no shorter than the tail.
  const std::size_t headBytes = (width - kEllipsisBytes) / 2;
  const std::size_t tailBytes = width - kEllipsisBytes - headBytes;
  // Rounding the head back and the tail forward can only shorten them, so the joined result stays
  // within width bytes.
  const std::size_t headEnd = cutAtOrBefore(text, headBytes);
  const std::size_t tailBegin = cutAtOrAfter(text, text.size() - tailBytes);
  return {text.substr(0, headEnd), text.substr(tailBegin)};
}

std::string joinedWithEllipsis(const MiddleCut& cut) {
  std::string joined(cut.head);
  joined += "...";
  joined += cut.tail;
  return joined;
}

}  // namespace utf8
