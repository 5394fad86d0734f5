// Integers written in decimal straight into an output buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace decimal {

// The most characters a 64-bit integer takes: a sign and 19 digits.
inline constexpr std::size_t kLongest = 20;

// "00" to "99", each pair of digits at twice its value.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// How many digits `value` has.
inline std::size_t digitCount(std::uint32_t value) {
  std::size_t count = 1;
  for (; value >= 10000; value /= 10000) count += 4;
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  return value >= 10 ? count + 1 : count;
}

// Writes the digits of `value` so that they end just before `end`, two at a
// time; returns where they begin.
inline char* writeDigitsBefore(char* end, std::uint32_t value) {
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// Writes exactly eight digits of `value` (below 10^8, with leading zeros)
// just before `end`.
inline void writeEightDigitsBefore(char* end, std::uint32_t value) {
  for (int pair = 0; pair < 4; ++pair) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
}

}  // namespace decimal

// Writes `number` in decimal at `at`, which has room for decimal::kLongest
// characters, and returns where it ends: the characters std::to_chars
// writes. Numbers that fit 32 bits, the common case, take only 32-bit
// arithmetic, which is what WebAssembly runs fastest; and the whole of it is
// inline, where WebAssembly's standard library makes several calls.
inline char* writeDecimal(char* at, std::int64_t number) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(number);
  if (number < 0) {
    *at++ = '-';
    magnitude = 0 - magnitude;
  }
  if (magnitude <= 0xffffffffu) {
    const auto value = static_cast<std::uint32_t>(magnitude);
    char* const end = at + decimal::digitCount(value);
    decimal::writeDigitsBefore(end, value);
    return end;
  }
  // Eight digits at a time from the right, into a scratch buffer.
  char digits[decimal::kLongest];
  char* const end = digits + sizeof digits;
  char* begin = end;
  while (magnitude > 0xffffffffu) {
    decimal::writeEightDigitsBefore(begin, static_cast<std::uint32_t>(magnitude % 100000000u));
    begin -= 8;
    magnitude /= 100000000u;
  }
  begin = decimal::writeDigitsBefore(begin, static_cast<std::uint32_t>(magnitude));
  const auto size = static_cast<std::size_t>(end - begin);
  std::memcpy(at, begin, size);
  return at + size;
}
