// String helpers shared by the header parser, the reader, the name lists and
// the condition parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Helper {
 public:
  // `str` without the blanks (character 32 only) at its two ends.
  static std::string_view trim(std::string_view str) {
    std::size_t begin = 0;
    std::size_t end = str.size();
    while (begin < end && str[begin] == ' ') ++begin;
    while (end > begin && str[end - 1] == ' ') --end;
    return str.substr(begin, end - begin);
  }

  // How many positions of `str` hold `ch`.
  static int countChar(std::string_view str, char ch);

  // `str` cut at every `separator` into countChar + 1 pieces, each trimmed;
  // empty pieces stay.
  static std::vector<std::string> split(std::string_view str, char separator);

  // Reads a decimal integer the way number fields and number literals are
  // read: leading white space skipped, an optional sign, then digits up to the
  // first non-digit; no digits give 0. Values beyond the signed 64-bit range
  // saturate at its limits.
  static std::int64_t parseNumber(std::string_view text) {
    // Most fields are a few plain digits: read them here, the rest below.
    constexpr std::size_t kFewDigits = 18;
    if (text.empty() || text.size() > kFewDigits || text.front() < '0' || text.front() > '9') {
      return parseAnyNumber(text);
    }
    std::int64_t value = 0;
    for (const char ch : text) {
      if (ch < '0' || ch > '9') break;
      value = value * 10 + (ch - '0');
    }
    return value;
  }

 private:
  static std::int64_t parseAnyNumber(std::string_view text);
};
