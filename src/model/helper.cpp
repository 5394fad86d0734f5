// String helpers: trimming, counting, splitting and reading numbers.
#include "model/helper.h"

#include <algorithm>
#include <limits>

// Scans text from left to right with no state kept between calls. The cutter hands its pieces to
// trim, and the number reader is the slow path behind parseNumber, which sends it text that is
// empty, longer than eighteen characters or not starting with a digit.
int Helper::countChar(std::string_view str, char ch) {
  int count = 0;
  for (char current : str) {
    if (current == ch) ++count;
  }
  return count;
}

std::vector<std::string> Helper::split(std::string_view str, char separator) {
  std::vector<std::string> pieces;
  std::size_t pieceStart = 0;
  for (std::size_t position = 0; position <= str.size(); ++position) {
    // The end of the text closes the last piece as a separator would, so "a,,b" gives "a", "" and
    // "b", and an empty text gives one empty piece.
    if (position == str.size() || str[position] == separator) {
      pieces.emplace_back(trim(str.substr(pieceStart, position - pieceStart)));
      pieceStart = position + 1;
    }
  }
  return pieces;
}

std::int64_t Helper::parseAnyNumber(std::string_view text) {
  std::size_t position = 0;
  auto isSpace = [](char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
  };
  while (position < text.size() && isSpace(text[position])) ++position;
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  // The magnitude is gathered unsigned so that the lowest value, whose
  // magnitude exceeds the highest, still comes out exact. Eighteen digits
  // always fit, so only longer numbers pay for the overflow test.
  const std::uint64_t limit =
      negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
               : std::uint64_t(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  const std::size_t safeEnd = std::min(text.size(), position + 18);
  for (; position < safeEnd && text[position] >= '0' && text[position] <= '9'; ++position) {
    magnitude = magnitude * 10 + std::uint64_t(text[position] - '0');
  }
  for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
    const std::uint64_t digit = std::uint64_t(text[position] - '0');
    // Tests before multiplying, so the magnitude never passes the limit. For a positive number at
    // 922337203685477580, a next digit 7 still fits, while 8 saturates.
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // This magnitude has no positive signed counterpart, so it cannot go through the negation below.
  if (magnitude == limit) return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(magnitude);
}
