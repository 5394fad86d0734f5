// Comparisons of cell values.
#include "model/types.h"

#include <cstring>

// Orders texts by their bytes and compares cells with ==, <= and <. Each operator checks the kinds
// before calling the three-way comparison, which does not check them and uses compareTexts for
// texts.
int BasicType::compareTexts(std::string_view left, std::string_view right) {
  const std::size_t common = left.size() < right.size() ? left.size() : right.size();
  // memcmp compares as unsigned char, which is the byte order texts sort by.
  const int bytes = common == 0 ? 0 : std::memcmp(left.data(), right.data(), common);
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  // The common bytes are equal here, so length decides: "ab" against "abc" gives -1.
  return left.size() < right.size() ? -1 : (left.size() > right.size() ? 1 : 0);
}

bool BasicType::operator==(const BasicType& other) const {
  if (_kind != other._kind) throw INVALID_TYPES;
  return compareSameKind(*this, other) == 0;
}

bool BasicType::operator<=(const BasicType& other) const {
  if (_kind != other._kind) throw INVALID_TYPES;
  return compareSameKind(*this, other) <= 0;
}

bool BasicType::operator<(const BasicType& other) const {
  if (_kind != other._kind) throw INVALID_TYPES;
  return compareSameKind(*this, other) < 0;
}
