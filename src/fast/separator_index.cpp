// The separator search answered from prefix counts of parentheses and
// quotes, so that cutting every level of a deep query is not quadratic.
#include "fast/separator_index.h"

#include <algorithm>

// One pass records the positions of parentheses, quotes and commas, each comma and ")" under a key
// for the scan state it stands in. Parentheses move the depth even between quotes. In "a(b,c),d",
// of length 8, the comma at 3 gets key 9 * 2 = 18 and the one at 6 gets 16.
SeparatorIndex::SeparatorIndex(std::string_view text) : _length(text.size()) {
  // Depth is kept shifted by the text length so that it never goes negative.
  std::uint64_t depth = _length;
  std::uint64_t parity = 0;
  for (std::size_t position = 0; position < text.size(); ++position) {
    switch (text[position]) {
      case '(':
        _opens.push_back(position);
        ++depth;
        break;
      case ')':
        _closes.push_back(position);
        // Stored before the decrement, so a ")" closing the level a range starts in carries that
        // range's own depth key.
        _closers.emplace_back(depth, position);
        --depth;
        break;
      case '\'':
        _quotes.push_back(position);
        parity ^= 1;
        break;
      case ',':
        _commas.emplace_back(depth * 2 + parity, position);
        break;
      default:
        break;
    }
  }
  // Sorting by key, then position, lets find reach the first match at or after a range's start by
  // one binary search. The other lists are already ascending.
  std::sort(_commas.begin(), _commas.end());
  std::sort(_closers.begin(), _closers.end());
}

// Counts only parentheses strictly before the position, which must reproduce the depth the
// constructor had on reaching it.
std::uint64_t SeparatorIndex::depthKey(std::size_t position) const {
  const auto opened = std::lower_bound(_opens.begin(), _opens.end(), position) - _opens.begin();
  const auto closed = std::lower_bound(_closes.begin(), _closes.end(), position) - _closes.begin();
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(_length) + opened - closed);
}

std::uint64_t SeparatorIndex::quoteParity(std::size_t position) const {
  return static_cast<std::uint64_t>(
             std::lower_bound(_quotes.begin(), _quotes.end(), position) - _quotes.begin()) &
         1;
}

SeparatorIndex::Search SeparatorIndex::find(std::size_t begin, std::size_t end) const {
  if (begin >= end) return {npos, npos};
  const std::uint64_t depth = depthKey(begin);
  const std::uint64_t commaKey = depth * 2 + quoteParity(begin);
  std::size_t comma = npos;
  const auto commaAt = std::lower_bound(_commas.begin(), _commas.end(), std::make_pair(commaKey, begin));
  if (commaAt != _commas.end() && commaAt->first == commaKey && commaAt->second < end) {
    comma = commaAt->second;
  }
  const auto closerAt = std::lower_bound(_closers.begin(), _closers.end(), std::make_pair(depth, begin));
  // With no comma found, comma is npos, the largest value, so a matching ")" inside the range
  // wins.
  if (closerAt != _closers.end() && closerAt->first == depth && closerAt->second < end &&
      closerAt->second < comma) {
    return {npos, closerAt->second};
  }
  return {comma, npos};
}

std::size_t SeparatorIndex::firstOpen(std::size_t begin, std::size_t end) const {
  const auto found = std::lower_bound(_opens.begin(), _opens.end(), begin);
  return found != _opens.end() && *found < end ? *found : npos;
}

std::size_t SeparatorIndex::lastClose(std::size_t begin, std::size_t end) const {
  // The first ")" at or past end; its predecessor, if there is one, is the last before end.
  const auto after = std::lower_bound(_closes.begin(), _closes.end(), end);
  if (after == _closes.begin()) return npos;
  const std::size_t found = *(after - 1);
  return found >= begin ? found : npos;
}
