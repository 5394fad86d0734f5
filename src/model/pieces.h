// Long passes over rows, cut into pieces where that makes them faster.
//
// Compiled to WebAssembly, the program runs in V8, which starts every
// function in its baseline compiler's code and swaps in its optimized code
// only at the function's next call: a pass over a million rows made as one
// call runs to its end at baseline speed, two to five times slower. There a
// pass is a loop of calls, each over a piece of kPieceRows rows, so that
// from the first pieces on the rest run optimized. Natively a pass is one
// piece, as it would be written by hand.
#pragma once

#include <cstddef>
#include <limits>

#if defined(__EMSCRIPTEN__)

inline constexpr std::size_t kPieceRows = std::size_t(1) << 14;

namespace pieces {

// One piece, as a function of its own that the pass calls again and again.
template <typename Body>
[[gnu::noinline]] void run(Body& body, std::size_t begin, std::size_t end) {
  body(begin, end);
}

template <typename Body>
[[gnu::noinline]] bool runRepeated(Body& body) {
  return body(kPieceRows);
}

}  // namespace pieces

// Calls body(pieceBegin, pieceEnd) for consecutive pieces of [begin, end),
// in order; `body` handles the positions of its piece. Each position stands
// for `rowsEach` rows (a left row of a product stands for the rows it joins).
template <typename Body>
void forEachPiece(std::size_t begin, std::size_t end, Body&& body, std::size_t rowsEach = 1) {
  const std::size_t size = rowsEach < kPieceRows ? kPieceRows / (rowsEach == 0 ? 1 : rowsEach) : 1;
  while (begin < end) {
    const std::size_t pieceEnd = end - begin > size ? begin + size : end;
    pieces::run(body, begin, pieceEnd);
    begin = pieceEnd;
  }
}

// Calls body(most) until it returns false, for a pass that learns its length
// as it goes (reading lines): each call does at most `most` steps of it and
// returns whether steps are left.
template <typename Body>
void repeatInPieces(Body&& body) {
  while (pieces::runRepeated(body)) {
  }
}

#else

inline constexpr std::size_t kPieceRows = std::numeric_limits<std::size_t>::max();

template <typename Body>
void forEachPiece(std::size_t begin, std::size_t end, Body&& body, std::size_t = 1) {
  if (begin < end) body(begin, end);
}

template <typename Body>
void repeatInPieces(Body&& body) {
  while (body(kPieceRows)) {
  }
}

#endif
