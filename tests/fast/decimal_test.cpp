#include "fast/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string written(std::int64_t number) {
  char buffer[decimal::kLongest];
  return std::string(buffer, writeDecimal(buffer, number));
}

std::string expected(std::int64_t number) {
  char buffer[decimal::kLongest];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

TEST(WriteDecimal, WritesWhatToCharsWritesAtEveryEdge) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  std::vector<std::int64_t> numbers = {0, kMost, kLeast, kLeast + 1, 4294967295, 4294967296, -4294967295, -4294967296};
  // Each power of ten, and its neighbours, both signs: every digit count
  // and every place where eight-digit groups meet.
  for (std::int64_t power = 1; power <= kMost / 10; power *= 10) {
    for (const std::int64_t near : {power - 1, power, power + 1, power * 10 - 1}) {
      numbers.push_back(near);
      numbers.push_back(-near);
    }
  }
  for (const std::int64_t number : numbers) EXPECT_EQ(written(number), expected(number)) << number;
}

TEST(WriteDecimal, WritesWhatToCharsWritesForRandomNumbersOfEveryWidth) {
  std::mt19937_64 random(20261218);
  for (int count = 0; count < 100000; ++count) {
    // A random number of bits, so that short numbers are as common as long
    // (at most 63, so that the number and its negative both fit).
    const int bits = 1 + static_cast<int>(random() % 63);
    const auto number = static_cast<std::int64_t>(random() >> bits);
    ASSERT_EQ(written(number), expected(number)) << number;
    ASSERT_EQ(written(-number), expected(-number)) << -number;
  }
}

}  // namespace
