// Writing values, names and query text into SQL.
#include "sql/sql_text.h"

#include <limits>

namespace sql {

bool validUtf8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
      ++position;
      continue;
    } else if ((lead & 0xe0) == 0xc0) {
      length = 2;
      point = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3;
      point = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (position + length > text.size()) return false;
    for (std::size_t offset = 1; offset < length; ++offset) {
      const auto next = static_cast<unsigned char>(text[position + offset]);
      if ((next & 0xc0) != 0x80) return false;
      point = (point << 6) | (next & 0x3f);
    }
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
    position += length;
  }
  return true;
}

std::string whyUnquotable(std::string_view text, bool isName) {
  if (isName && text.empty()) return "it is empty";
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (!validUtf8(text)) return "it holds bytes that are not UTF-8 text";
  return {};
}

namespace {

std::string quoted(std::string_view text, char quote) {
  std::string result(1, quote);
  for (char ch : text) {
    result += ch;
    if (ch == quote) result += quote;
  }
  result += quote;
  return result;
}

}  // namespace

std::string nameSql(std::string_view name) { return quoted(name, '"'); }
std::string textSql(std::string_view text) { return quoted(text, '\''); }

std::string numberSql(std::int64_t number) {
  // The lowest number has no literal: its magnitude is beyond the range.
  if (number == std::numeric_limits<std::int64_t>::min()) return "(-9223372036854775807 - 1)";
  return std::to_string(number);
}

std::string cellSql(const BasicType& cell) {
  return cell.isNumber() ? numberSql(cell.getNumber()) : textSql(cell.getText());
}

std::string positional(std::size_t colIndex) {
  std::string name = "c";
  return name.append(std::to_string(colIndex));
}

bool sameIgnoringCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t position = 0; position < left.size(); ++position) {
    char leftChar = left[position];
    char rightChar = right[position];
    if (leftChar >= 'A' && leftChar <= 'Z') leftChar = static_cast<char>(leftChar - 'A' + 'a');
    if (rightChar >= 'A' && rightChar <= 'Z') rightChar = static_cast<char>(rightChar - 'A' + 'a');
    if (leftChar != rightChar) return false;
  }
  return true;
}

std::string printable(std::string_view text) {
  std::string result(text);
  const bool utf8 = validUtf8(result);
  for (char& ch : result) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f || (!utf8 && byte >= 0x80)) ch = '?';
  }
  return result;
}

std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  if (text.size() <= kLongest) return printable(text);
  // Cut between characters, so that UTF-8 text stays UTF-8.
  auto continues = [&](std::size_t position) { return (static_cast<unsigned char>(text[position]) & 0xc0) == 0x80; };
  std::size_t headEnd = 28;
  while (headEnd > 0 && continues(headEnd)) --headEnd;
  std::size_t tailBegin = text.size() - 29;
  while (tailBegin < text.size() && continues(tailBegin)) ++tailBegin;
  return printable(std::string(text.substr(0, headEnd)) + "..." + std::string(text.substr(tailBegin)));
}

}  // namespace sql
