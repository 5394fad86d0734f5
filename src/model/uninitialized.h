// Arrays whose elements start uninitialized, for buffers every byte of which
// is written before it is read.
#pragma once

#include <cstddef>
#include <memory>

// A new array of `count` default-initialized elements (uninitialized for
// trivial types), as std::make_unique_for_overwrite<T[]> makes it; spelled out
// because some standard libraries still lack that function (the one of the
// WebAssembly build). Throws std::bad_alloc when memory runs out, and
// std::bad_array_new_length (a bad_alloc) when `count` elements cannot be
// addressed at all.
template <typename T>
std::unique_ptr<T[]> makeUninitialized(std::size_t count) {
  return std::unique_ptr<T[]>(new T[count]);
}
