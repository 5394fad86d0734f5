// Writing values, names and query text into SQL.
#include "sql/sql_text.h"

#include <limits>

#include "model/utf8.h"

namespace sql {

std::string whyUnquotable(std::string_view text, bool isName) {
  if (isName && text.empty()) return "it is empty";
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (!utf8::isValid(text)) return "it holds bytes that are not UTF-8 text";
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
  const bool utf8 = utf8::isValid(result);
  for (char& ch : result) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f || (!utf8 && byte >= 0x80)) ch = '?';
  }
  return result;
}

std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  if (text.size() <= kLongest) return printable(text);
  return printable(utf8::joinedWithEllipsis(utf8::cutInTheMiddle(text, kLongest)));
}

}  // namespace sql
