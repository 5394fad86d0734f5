// Bytes made safe for a page: markup escaped, invalid UTF-8 and control
// characters shown as \xNN.
#include "explain/html_escape.h"

#include <array>

#include "model/utf8.h"

namespace explain {

namespace {

// The length of the UTF-8 character that starts `text`, or 0 where a page
// cannot hold it as text: besides bytes that are no UTF-8 character, the
// code points XML forbids (U+FFFE, U+FFFF).
std::size_t characterLength(std::string_view text) {
  const std::size_t length = utf8::characterLength(text);
  const bool forbidden = length == 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                         static_cast<unsigned char>(text[1]) == 0xBF && static_cast<unsigned char>(text[2]) >= 0xBE;
  return forbidden ? 0 : length;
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
    const std::size_t length = characterLength(bytes.substr(position));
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
