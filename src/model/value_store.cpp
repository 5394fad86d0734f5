// Arenas of cells and text bytes.
#include "model/value_store.h"

#include <algorithm>
#include <cstring>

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
  // Cells are constructed as the number 0 when their chunk is made.
  return Row(_cells.take(static_cast<std::size_t>(size)), size);
}

void ValueStore::dropLastRow(const Row& row) {
  const std::size_t size = static_cast<std::size_t>(row._size);
  if (size != 0 && row._values + size == _cells.next) {
    // The room goes back as it came: the number 0 in every cell.
    std::fill(row._values, row._values + size, BasicType());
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
