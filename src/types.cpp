/*
 * Orders cells of one kind. Each operator throws INVALID_TYPES on differing kinds before it reads
 * the sign of compareSameKind, which looks only at the left cell's kind and so relies on that
 * check.
 */
#include "types.h"

#include <cstring>

int BasicType::compareSameKind(const BasicType& left, const BasicType& right) {
  if (left._kind == Kind::NUMBER) {
    // Compared rather than subtracted, as a difference of two 64-bit numbers can overflow.
    return left._number < right._number ? -1 : (left._number > right._number ? 1 : 0);
  }
  const std::string_view leftText = left.getText();
  const std::string_view rightText = right.getText();
  const std::size_t common = left._length < right._length ? left._length : right._length;
  // memcmp compares as unsigned char, which is the byte order texts sort by.
  const int bytes = common == 0 ? 0 : std::memcmp(leftText.data(), rightText.data(), common);
  if (bytes != 0) return bytes < 0 ? -1 : 1;
  // Reached when the common bytes agree: 'ab' against 'abc' compares 2 bytes, then 2 < 3 gives -1.
  return left._length < right._length ? -1 : (left._length > right._length ? 1 : 0);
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
