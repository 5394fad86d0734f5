// Fast answers to the separator search over many pieces of one text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Answers, for any range of a text, what Expression::findParameterSeparator
// answers for that range alone, and where its first "(" and last ")" stand,
// each in logarithmic time. A deeply nested query asks this once per level;
// rescanning each level's text would take time quadratic in its length.
//
// The scan state at a position of a range depends only on the parentheses
// and quotes between the range's start and that position, so it follows from
// prefix counts over the whole text: the separator is the first comma whose
// depth and quote parity equal those at the range's start, unless a ")" at
// that same depth (which would drive the scan's count negative) comes first.
class SeparatorIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit SeparatorIndex(std::string_view text);

  // What the scan of one range finds; positions are in the whole text.
  struct Search {
    // The first comma outside parentheses and quotes, or npos.
    std::size_t separator;
    // A ")" that closes more than the range opened before it, met before any
    // separator: the scan stops there and fails. npos when there is none;
    // `separator` is then npos as well.
    std::size_t excessClose;

    bool failed() const { return excessClose != npos; }
  };

  // The scan of text[begin, end).
  Search find(std::size_t begin, std::size_t end) const;
  // Position of the first "(" / last ")" in text[begin, end), or npos.
  std::size_t firstOpen(std::size_t begin, std::size_t end) const;
  std::size_t lastClose(std::size_t begin, std::size_t end) const;

 private:
  std::uint64_t depthKey(std::size_t position) const;
  std::uint64_t quoteParity(std::size_t position) const;

  std::size_t _length;
  std::vector<std::size_t> _opens;
  std::vector<std::size_t> _closes;
  std::vector<std::size_t> _quotes;
  // (depth key * 2 + quote parity, position) of every comma, sorted.
  std::vector<std::pair<std::uint64_t, std::size_t>> _commas;
  // (depth key before it, position) of every ")", sorted.
  std::vector<std::pair<std::uint64_t, std::size_t>> _closers;
};
