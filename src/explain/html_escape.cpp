// Bytes made safe for a page: markup escaped, invalid UTF-8 and control
// characters shown as \xNN.
#include "explain/html_escape.h"

#include <array>

namespace explain {

namespace {

// The length of the valid UTF-8 character that starts `text`, or 0. Code
// points that XML forbids (U+FFFE, U+FFFF) count as invalid.
std::size_t utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const auto continuation = [&](std::size_t index, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return index < text.size() && byte(index) >= low && byte(index) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    if (!continuation(1, low, high) || !continuation(2)) return 0;
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

void escape(std::string& out, std::string_view bytes, bool markBytes) {
  constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::size_t position = 0;
  while (position < bytes.size()) {
    const char current = bytes[position];
    switch (current) {
      case '&': out += "&amp;"; ++position; continue;
      case '<': out += "&lt;"; ++position; continue;
      case '>': out += "&gt;"; ++position; continue;
      case '"': out += "&quot;"; ++position; continue;
      case '\'': out += "&#39;"; ++position; continue;
      default: break;
    }
    const auto byte = static_cast<unsigned char>(current);
    const std::size_t length = utf8Length(bytes.substr(position));
    if (length == 0 || (byte < 0x20 && byte != '\t') || byte == 0x7F) {
      if (markBytes) out += "<span class=\"byte\">";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      if (markBytes) out += "</span>";
      ++position;
      continue;
    }
    out += bytes.substr(position, length);
    position += length;
  }
}

}  // namespace

void appendEscaped(std::string& out, std::string_view bytes) { escape(out, bytes, true); }

void appendEscapedPlain(std::string& out, std::string_view bytes) { escape(out, bytes, false); }

}  // namespace explain
