// Rows and the store that holds their cells.
#include <algorithm>
#include <cstring>

#include "model/dataset.h"

const BasicType& Row::getValue(int colIndex) const {
  if (colIndex < 0 || colIndex >= _size) throw Schema::SCHEMA_ERROR;
  return _values[colIndex];
}

void Row::setValue(int colIndex, const BasicType& value) {
  if (colIndex < 0 || colIndex >= _size) throw Schema::SCHEMA_ERROR;
  _values[colIndex] = value;
}

bool Row::operator<(const Row& row) const {
  if (_size != row._size) throw Schema::SCHEMA_ERROR;
  for (int colIndex = 0; colIndex < _size; ++colIndex) {
    const BasicType& left = _values[colIndex];
    const BasicType& right = row._values[colIndex];
    if (left.kind() != right.kind()) throw Schema::SCHEMA_ERROR;
    const int order = BasicType::compareSameKind(left, right);
    if (order != 0) return order < 0;
  }
  return false;
}

bool Row::equals(const Row& row1, const Row& row2, const Schema& schema1, const Schema& schema2) {
  if (!(schema1 == schema2)) throw Schema::SCHEMA_ERROR;
  // Columns pair one to one, so two columns of one name (a renaming can make
  // them) each compare with a column of their own.
  const std::vector<int> match = Schema::matchColumns(schema1, schema2);
  for (int colIndex = 0; colIndex < row1._size; ++colIndex) {
    if (colIndex >= schema1.getColCount()) throw Schema::SCHEMA_ERROR;
    const int partner = match[static_cast<std::size_t>(colIndex)];
    if (!(row1._values[colIndex] == row2.getValue(partner))) return false;
  }
  return true;
}

Row Row::concat(const Row& left, const Row& right, ValueStore& store) {
  Row joined = store.newRow(left._size + right._size);
  std::copy(left._values, left._values + left._size, joined._values);
  std::copy(right._values, right._values + right._size, joined._values + left._size);
  return joined;
}

namespace {
// Chunks start small, so that the many small tables of a deep query stay
// cheap, and double up to a few megabytes, large enough for the allocator to
// back them with huge pages.
constexpr std::size_t kLargestChunkBytes = std::size_t(4) << 20;
}  // namespace

template <typename T>
T* ValueStore::Arena<T>::take(std::size_t count) {
  constexpr std::size_t kLargestChunk = kLargestChunkBytes / sizeof(T);
  if (count > kLargestChunk / 4) {
    // A large piece gets a chunk of its own, so the current chunk's room is kept.
    chunks.push_back(std::make_unique_for_overwrite<T[]>(count));
    return chunks.back().get();
  }
  if (count > left) {
    // Grow until the piece fits: a chunk is never smaller than what it must hold.
    while (nextChunkSize < count) nextChunkSize = std::min(nextChunkSize * 2, kLargestChunk);
    chunks.push_back(std::make_unique_for_overwrite<T[]>(nextChunkSize));
    next = chunks.back().get();
    left = nextChunkSize;
    nextChunkSize = std::min(nextChunkSize * 2, kLargestChunk);
  }
  T* piece = next;
  next += count;
  left -= count;
  return piece;
}

Row ValueStore::newRow(int size) {
  return Row(_cells.take(static_cast<std::size_t>(size)), size);
}

void ValueStore::dropLastRow(const Row& row) {
  const std::size_t size = static_cast<std::size_t>(row._size);
  if (size != 0 && row._values + size == _cells.next) {
    _cells.next -= size;
    _cells.left += size;
  }
}

BasicType ValueStore::text(std::string_view bytes) {
  if (BasicType::holdsInline(bytes.size())) return Text(bytes);
  char* copy = _bytes.take(bytes.size());
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return Text(std::string_view(copy, bytes.size()));
}
