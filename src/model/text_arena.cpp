// The text arena: chunks that double up to 16 MiB, and large texts apart.
#include "model/text_arena.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/uninitialized.h"

namespace {
// The first chunk is small, so that the tables of small inputs stay cheap;
// chunks double from there.
constexpr std::size_t kFirstChunk = std::size_t(64) << 10;
}  // namespace

TextArena::Ref TextArena::add(std::string_view bytes) {
  const std::size_t length = bytes.size();
  const std::uint64_t lengthField = std::min<std::uint64_t>(length, kLongLength);
  if (length > kLargeText) {
    // Compared as 64-bit numbers: a 32-bit size_t never reaches the flag, and
    // a compiler warns of a test that is always false.
    if (std::uint64_t{_large.size()} >= kLargeFlag) throw std::bad_alloc();
    auto copy = makeUninitialized<char>(length);
    std::memcpy(copy.get(), bytes.data(), length);
    _large.push_back({std::move(copy), length});
    return (lengthField << kLocationBits) | kLargeFlag | (_large.size() - 1);
  }
  if (_chunks.empty() || length > _capacity - _used) {
    // A new chunk; what is left of the last one stays unused.
    std::size_t size = _chunks.empty() ? kFirstChunk : std::min(_capacity * 2, kLargestChunk);
    // A text never spans chunks, and one of up to kLargeText bytes fits the largest chunk.
    while (size < length) size *= 2;
    if (_chunks.size() >= (kLargeFlag >> kOffsetBits)) throw std::bad_alloc();
    _chunks.push_back(makeUninitialized<char>(size));
    _capacity = size;
    _used = 0;
  }
  char* place = _chunks.back().get() + _used;
  if (length != 0) std::memcpy(place, bytes.data(), length);
  const std::uint64_t location = (std::uint64_t(_chunks.size() - 1) << kOffsetBits) | _used;
  _used += length;
  return (lengthField << kLocationBits) | location;
}
