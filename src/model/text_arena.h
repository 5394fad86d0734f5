// Where the bytes of long texts live: one append-only arena that every table
// of a run shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// An append-only store of text bytes. A text added once is named by an
// 8-byte reference for as long as the arena lives, and its bytes never move,
// so views of them stay valid too. Texts come from the input file only;
// operators share references and never add texts of their own, so one arena
// read from the file serves every table of a run. Not copyable.
class TextArena {
 public:
  // A reference: the text's length in the high 24 bits (kLongLength when it
  // is that long or longer; the arena then keeps the length) and where it
  // lies in the low 40 bits.
  using Ref = std::uint64_t;

  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // Stores a copy of `bytes` and returns its reference. Throws std::bad_alloc
  // when memory or the arena's address room (512 GiB) runs out.
  Ref add(std::string_view bytes);

  // The bytes a reference names.
  std::string_view text(Ref ref) const {
    const std::uint64_t location = ref & kLocationMask;
    std::uint64_t length = ref >> kLocationBits;
    if ((location & kLargeFlag) != 0) {
      const Large& large = _large[location & ~kLargeFlag];
      if (length == kLongLength) length = large.length;
      return std::string_view(large.bytes.get(), length);
    }
    return std::string_view(_chunks[location >> kOffsetBits].get() + (location & kOffsetMask), length);
  }


 private:
  static constexpr int kLocationBits = 40;
  static constexpr std::uint64_t kLocationMask = (std::uint64_t(1) << kLocationBits) - 1;
  static constexpr std::uint64_t kLongLength = (std::uint64_t(1) << (64 - kLocationBits)) - 1;
  // A location is a chunk and an offset in it, or (with the flag) the index
  // of a text kept in an allocation of its own.
  static constexpr int kOffsetBits = 24;
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t(1) << kOffsetBits) - 1;
  static constexpr std::uint64_t kLargeFlag = std::uint64_t(1) << (kLocationBits - 1);
  static constexpr std::size_t kLargestChunk = std::size_t(1) << kOffsetBits;
  // Texts longer than this get an allocation of their own.
  static constexpr std::size_t kLargeText = std::size_t(1) << 20;

  struct Large {
    std::unique_ptr<char[]> bytes;
    std::size_t length;
  };

  std::vector<std::unique_ptr<char[]>> _chunks;
  std::vector<Large> _large;
  std::size_t _used = 0;      // bytes used in the last chunk
  std::size_t _capacity = 0;  // its size
};
