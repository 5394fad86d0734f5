// Writing values, names and query text into SQL.
#include "sql/sql_text.h"

#include <charconv>
#include <iterator>
#include <limits>

#include "model/utf8.h"

namespace sql {

// Returns a clause that callers append to their own message, or an empty string when the text can
// be quoted. Emptiness counts only against names: '' is a valid text literal.
std::string whyUnquotable(std::string_view text, bool isName) {
  if (isName && text.empty()) return "it is empty";
  if (text.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (!utf8::isValid(text)) return "it holds bytes that are not UTF-8 text";
  return {};
}

namespace {

// Appends in runs between quotes, not byte by byte: a text may be 200 MB.
void appendQuoted(std::string& to, std::string_view text, char quote) {
  to += quote;
  for (std::size_t from = 0;;) {
    const std::size_t found = text.find(quote, from);
    if (found == std::string_view::npos) {
      to.append(text.substr(from));
      break;
    }
    // The run includes the quote it found, and the next line adds its double: for it's between
    // single quotes, "it'" is appended, then another quote, then "s", giving 'it''s'.
    to.append(text.substr(from, found + 1 - from));
    to += quote;
    from = found + 1;
  }
  to += quote;
}

void appendSigned(std::string& to, std::int64_t number) {
  // The lowest number has no literal: its magnitude is beyond the range.
  if (number == std::numeric_limits<std::int64_t>::min()) {
    // The parentheses keep the subtraction one operand when an operator is written beside it.
    to += "(-9223372036854775807 - 1)";
    return;
  }
  if (number < 0) to += '-';
  // The magnitude is taken in unsigned arithmetic: -5 converts to 2^64 - 5, and 0 minus that wraps
  // round to 5.
  appendNumber(to, number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number));
}

std::string quoted(std::string_view text, char quote) {
  std::string result;
  appendQuoted(result, text, quote);
  return result;
}

}  // namespace

// Neither form checks its input; NUL bytes and invalid UTF-8 pass through unchanged, so
// whyUnquotable has to be asked first.
std::string nameSql(std::string_view name) { return quoted(name, '"'); }
std::string textSql(std::string_view text) { return quoted(text, '\''); }
void appendName(std::string& to, std::string_view name) { appendQuoted(to, name, '"'); }

void appendNumber(std::string& to, std::uint64_t number) {
  // digits10 is 19, but the largest value has 20 digits, so the extra place makes every number
  // fit. to_chars writes no terminator, hence the append up to `end`.
  char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  to.append(digits, end);
}

void appendCell(std::string& to, const BasicType& cell) {
  if (cell.isNumber()) {
    appendSigned(to, cell.getNumber());
  } else {
    appendQuoted(to, cell.getText(), '\'');
  }
}

std::string numberSql(std::int64_t number) {
  std::string result;
  appendSigned(result, number);
  return result;
}

std::string cellSql(const BasicType& cell) {
  std::string result;
  appendCell(result, cell);
  return result;
}

void appendPositional(std::string& to, std::size_t colIndex) {
  to += 'c';
  appendNumber(to, colIndex);
}

std::string positional(std::size_t colIndex) {
  std::string name;
  appendPositional(name, colIndex);
  return name;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly, so É and é stay
// different.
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
  // Judged once on the whole text: a single invalid sequence turns every byte from 0x80 up into
  // '?', while valid text keeps its accents. Line breaks are replaced too, so the result stays on
  // one line.
  const bool utf8 = utf8::isValid(result);
  for (char& ch : result) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f || (!utf8 && byte >= 0x80)) ch = '?';
  }
  return result;
}

std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 60;
  // The limit counts bytes, not characters. Longer text is cut before printable copies it, so a
  // huge literal is not duplicated for a message.
  if (text.size() <= kLongest) return printable(text);
  return printable(utf8::joinedWithEllipsis(utf8::cutInTheMiddle(text, kLongest)));
}

}  // namespace sql
