// The search for one byte in a short run of bytes, as the reader cuts lines
// and fields.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The first `byte` in [begin, end), or `end` when there is none.
//
// Natively this is the C library's memchr, which uses the widest vector
// instructions the processor has. WebAssembly's C library searches four
// bytes at a time after lining the start up, a call that costs more than the
// search on fields and lines of a few dozen bytes; there the search is
// inline and looks at eight bytes at a time.
inline const char* findByte(const char* begin, const char* end, char byte) {
#if defined(__wasm__)
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
  for (; end - begin >= 8; begin += 8) {
    std::uint64_t word;
    // WebAssembly is little-endian: the first byte is the lowest.
    std::memcpy(&word, begin, 8);
    const std::uint64_t differences = word ^ pattern;
    // A high bit for each zero byte of `differences`: exact up to the first
    // one, which is all that is read.
    const std::uint64_t matches = (differences - kOnes) & ~differences & kHighBits;
    if (matches != 0) return begin + std::countr_zero(matches) / 8;
  }
  for (; begin < end; ++begin) {
    if (*begin == byte) return begin;
  }
  return end;
#else
  const void* found = std::memchr(begin, static_cast<unsigned char>(byte), static_cast<std::size_t>(end - begin));
  return found == nullptr ? end : static_cast<const char*>(found);
#endif
}
