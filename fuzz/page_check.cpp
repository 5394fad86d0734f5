// A strict reading of relquery-explain's HTML page, tag by tag.
#include "fuzz/page_check.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace fuzz {

namespace {

// The elements and attributes relquery-explain's pages are made of.
constexpr std::array<std::string_view, 22> kElements = {
    "html", "head", "meta", "title", "style", "body", "header", "h1", "h2", "h3", "section",
    "p", "div", "span", "code", "pre", "mark", "ul", "li", "details", "summary", "footer"};
// A closed list: onclick, style or href is refused because it is not here.
constexpr std::array<std::string_view, 7> kAttributes = {"lang", "charset", "name", "content", "class", "id", "open"};
constexpr std::array<std::string_view, 5> kEntities = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

// The length is a template parameter so that the three lists can share this. The match is exact,
// case included.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Where the byte at `at` starts, the length of a valid UTF-8 character, or 0.
std::size_t characterLength(std::string_view text, std::size_t at) {
  // Where char is signed, bytes from 0x80 up would be negative and miss the range tests below.
  const auto byte = [&](std::size_t index) { return static_cast<std::uint8_t>(text[index]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  std::uint32_t point = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only points beyond
  // 0x10FFFF, so neither appears in a range. The masks keep the lead's payload bits: for C3 A9
  // that is 3, and the loop below makes it 3 * 64 + 0x29 = 0xE9.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t offset = 1; offset < length; ++offset) {
    if ((byte(at + offset) & 0xC0u) != 0x80u) return 0;
    point = point << 6 | (byte(at + offset) & 0x3Fu);
  }
  // Indexed by length, the smallest point that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong; ED A0 80 gives the surrogate 0xD800.
  constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

// Covers every byte of the page, attribute values and style sheets included. Tab and newline are
// the only control characters let through, so a carriage return is a fault.
std::string textFault(std::string_view page) {
  for (std::size_t at = 0; at < page.size();) {
    const auto byte = static_cast<std::uint8_t>(page[at]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
      return "control byte " + std::to_string(byte) + " at " + std::to_string(at);
    }
    const std::size_t length = characterLength(page, at);
    if (length == 0) return "a byte that is not UTF-8 at " + std::to_string(at);
    at += length;
  }
  return {};
}

// Text between tags, or an attribute value: "<" never, "&" only in an entity.
std::string escapedFault(std::string_view text, std::size_t offset) {
  // The offset only turns a position in this piece into one in the page. An accepted entity is not
  // skipped: the rest of it holds neither '<' nor '&'.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '<') return "a '<' in text at " + std::to_string(offset + at);
    if (text[at] != '&') continue;
    const bool entity = std::any_of(kEntities.begin(), kEntities.end(),
                                    [&](std::string_view name) { return text.substr(at, name.size()) == name; });
    if (!entity) return "a bare '&' at " + std::to_string(offset + at);
  }
  return {};
}

// Lower case only. An upper-case tag or a comment therefore yields an empty name, which is in no
// list.
bool nameCharacter(char character) {
  return (character >= 'a' && character <= 'z') || (character >= '0' && character <= '9') || character == '-';
}

// Reads the page once from front to back and stops at the first fault. _at only moves forward, and
// _open is the stack of elements not yet closed. Nothing is reset, so a Reader serves one call of
// fault(). It keeps a view and a reference, so the page and the styles must outlive it.
class Reader {
 public:
  Reader(std::string_view page, const std::vector<std::string>& styles) : _page(page), _styles(styles) {}

  std::string fault() {
    constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
    if (_page.substr(0, kDoctype.size()) != kDoctype) return "no doctype";
    _at = kDoctype.size();
    while (_at < _page.size()) {
      // With no further tag, find gives npos and the minimum makes the rest of the page the last
      // piece of text.
      const std::size_t open = std::min(_page.find('<', _at), _page.size());
      if (std::string found = textBetween(_at, open); !found.empty()) return found;
      _at = open;
      if (_at == _page.size()) break;
      if (std::string found = tag(); !found.empty()) return found;
    }
    if (!_open.empty()) return "<" + std::string(_open.back()) + "> is never closed";
    if (!_sawRoot) return "no <html> element";
    return {};
  }

 private:
  std::string textBetween(std::size_t from, std::size_t to) {
    const std::string_view text = _page.substr(from, to - from);
    // Nothing is open before <html> and after </html>; only spaces and newlines may stand there.
    if (_open.empty()) {
      if (text.find_first_not_of(" \n") != std::string_view::npos) return "text outside <html> at " + std::to_string(from);
      return {};
    }
    return escapedFault(text, from);
  }

  // One tag at _at, which holds "<".
  std::string tag() {
    const bool closing = _page.substr(_at, 2) == "</";
    std::size_t at = _at + (closing ? 2 : 1);
    const std::size_t nameStart = at;
    while (at < _page.size() && nameCharacter(_page[at])) ++at;
    const std::string_view name = _page.substr(nameStart, at - nameStart);
    if (!among(kElements, name)) return "element <" + std::string(name) + "> at " + std::to_string(_at);
    if (closing) {
      if (_page.substr(at, 1) != ">") return "malformed end tag at " + std::to_string(_at);
      // Only the innermost open element may be closed. In <p><code>x</p> the top of the stack is
      // code, so </p> is a fault, even where a browser would repair it.
      if (_open.empty() || _open.back() != name) return "</" + std::string(name) + "> closes nothing open at " + std::to_string(_at);
      _open.pop_back();
      _at = at + 1;
      return {};
    }
    if (!_open.empty() && _open.back() == "title") return "an element inside <title>";
    // The stack must be empty exactly when the element is html. A div at the top level and an html
    // inside another element both break this; an html after the first was closed is caught by
    // _sawRoot.
    if (_open.empty() != (name == "html") || (name == "html" && _sawRoot)) return "a second root, or none";
    _sawRoot = true;
    std::vector<std::string_view> seen;
    while (true) {
      if (_page.substr(at, 1) == ">" || _page.substr(at, 2) == "/>") break;
      // Exactly one space before each attribute. If the page ends inside the tag, substr gives an
      // empty view, which lands here too, so the loop cannot run past the end.
      if (_page.substr(at, 1) != " ") return "malformed tag at " + std::to_string(_at);
      const std::size_t attributeStart = ++at;
      while (at < _page.size() && nameCharacter(_page[at])) ++at;
      const std::string_view attribute = _page.substr(attributeStart, at - attributeStart);
      if (!among(kAttributes, attribute)) return "attribute " + std::string(attribute) + " at " + std::to_string(at);
      // A browser keeps the first of two equal attributes and drops the other, so a repeat would
      // hide a value.
      if (std::find(seen.begin(), seen.end(), attribute) != seen.end()) return "a repeated attribute at " + std::to_string(at);
      seen.push_back(attribute);
      if (_page.substr(at, 2) != "=\"") return "an unquoted attribute value at " + std::to_string(at);
      const std::size_t valueEnd = _page.find('"', at + 2);
      if (valueEnd == std::string_view::npos) return "an attribute value never ends";
      // Values are held to the same rule as text. The 2 skips the equals sign and the opening
      // quote.
      if (std::string found = escapedFault(_page.substr(at + 2, valueEnd - at - 2), at + 2); !found.empty()) return found;
      at = valueEnd + 1;
    }
    const bool selfClosed = _page[at] == '/';
    // meta must end in "/>" and no other element may: browsers ignore the slash on a div and would
    // leave it open.
    if (selfClosed != (name == "meta")) return "<" + std::string(name) + "> wrongly self-closed or left open";
    _at = at + (selfClosed ? 2 : 1);
    if (selfClosed) return {};
    // Not put on the stack, as style() also consumes the end tag.
    if (name == "style") return style();
    _open.push_back(name);
    return {};
  }

  // The style sheet is raw text up to its end tag: it must be one of those
  // the page is known to carry, so that nothing else hides in it.
  std::string style() {
    const std::size_t end = _page.find("</style>", _at);
    if (end == std::string_view::npos) return "<style> is never closed";
    const std::string_view sheet = _page.substr(_at, end - _at);
    if (std::find(_styles.begin(), _styles.end(), sheet) == _styles.end()) return "an unknown style sheet";
    // 8 is the length of "</style>".
    _at = end + 8;
    return {};
  }

  std::string_view _page;
  const std::vector<std::string>& _styles;
  std::size_t _at = 0;
  // Names as views into the page, innermost last.
  std::vector<std::string_view> _open;
  // Stays true after </html>, which is how a second root is noticed.
  bool _sawRoot = false;
};

}  // namespace

// An empty string means no fault. Bytes are checked first, so the Reader works on valid UTF-8.
std::string pageFault(std::string_view page, const std::vector<std::string>& styles) {
  if (std::string found = textFault(page); !found.empty()) return found;
  return Reader(page, styles).fault();
}

}  // namespace fuzz
