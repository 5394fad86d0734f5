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
  static std::string trim(const std::string& str);
  static std::string_view trim(std::string_view str);

  // How many positions of `str` hold `ch`.
  static int countChar(std::string_view str, char ch);

  // `str` cut at every `separator` into countChar + 1 pieces, each trimmed;
  // empty pieces stay.
  static std::vector<std::string> split(std::string_view str, char separator);

  // Reads a decimal integer the way number fields and number literals are
  // read: leading white space skipped, an optional sign, then digits up to the
  // first non-digit; no digits give 0. Values beyond the signed 64-bit range
  // saturate at its limits.
  static std::int64_t parseNumber(std::string_view text);
};
