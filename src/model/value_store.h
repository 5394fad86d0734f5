// The storage that rows' cells and long texts live in.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "model/row.h"
#include "model/types.h"

// An arena of cells and text bytes. Nothing in it moves or is freed before
// the store itself. Tables share stores read-only through TableBuilder, which
// alone makes them; nothing else needs one. Not copyable.
class ValueStore {
 public:
  ValueStore() = default;
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;

  // A new row of `size` cells, each the number 0 until set.
  Row newRow(int size);
  // Gives back the room of `row` when it is the last row made, which no one
  // else may then hold; does nothing otherwise.
  void dropLastRow(const Row& row);
  // A text cell whose bytes are a copy of `bytes`, owned by this store.
  BasicType text(std::string_view bytes);

 private:
  template <typename T>
  struct Arena {
    std::vector<std::unique_ptr<T[]>> chunks;
    T* next = nullptr;
    std::size_t left = 0;
    std::size_t nextChunkSize = 64;
    T* take(std::size_t count);
  };
  Arena<BasicType> _cells;
  Arena<char> _bytes;
};
