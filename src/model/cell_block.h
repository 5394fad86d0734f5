// The compact storage of rows: cells packed column by column into as few
// bytes as each chunk of rows needs.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "model/always_inline.h"
#include "model/kinds.h"
#include "model/pieces.h"
#include "model/text_arena.h"
#include "model/types.h"

// How one column is laid out in the rows of one chunk.
struct FieldFormat {
  enum Encoding : std::uint8_t {
    // Numbers only: the number less the chunk's smallest (`base`), in
    // `width` bytes (0 to 8; 0 when every number of the chunk is the same).
    NUMBER,
    // Texts only, each at most `width` bytes long: a length byte, then the
    // bytes, in 1 + width bytes.
    SHORT_TEXT,
    // Texts only: an 8-byte TextArena reference.
    TEXT_REF,
    // Both kinds: a kind byte, then 8 bytes: the number, or a reference.
    MIXED,
  };

  Encoding encoding;
  std::uint8_t width;
  std::uint32_t offset;  // where the field starts in a row
  std::uint64_t mask;    // NUMBER: the low `width` bytes
  std::int64_t base;     // NUMBER: the chunk's smallest number
  std::int64_t largest;  // NUMBER: the chunk's largest number
};

// A value on its way into a block, as TableBuilder gathers them: a number,
// or a text that either views bytes living until the chunk is packed or
// names bytes in the block's arena already.
struct StagedCell {
  union {
    std::int64_t number;
    const char* text;
    TextArena::Ref ref;
  };
  std::uint32_t length;  // texts: bytes
  BasicType::Kind kind;
  bool byRef;            // texts: `ref` names them, else `text` views them

  // Texts are at most this long (a longer one is out of memory).
  static constexpr std::size_t kLongestText = 0xffffffffu;
};

// Rows of cells, immutable once made: the storage behind tables. Rows come
// in chunks of a fixed number of rows (a power of two); each chunk lays its
// rows out in the fewest bytes its values allow (see FieldFormat), so a
// number column of small values takes a byte or two a row and a column of
// short texts keeps them in the row itself. Long texts live in the block's
// TextArena, which other blocks may share. Only TableBuilder makes blocks;
// tables share them read-only (model/row_list.h). Not copyable.
class CellBlock {
 public:
  // One chunk: its rows and their layout.
  struct Chunk {
    const char* rows;
    const FieldFormat* formats;
    const TextArena* texts;
    std::uint32_t stride;
    // The most bytes a row of the chunk takes written out as a row line
    // (a sign and 19 digits a number, quotes and bytes a text, the commas
    // and the line end); 0 when a field holds texts of any length.
    std::uint32_t longestLine;
  };
  // A row of the block, found once and then read field by field.
  struct RowAt {
    const Chunk* chunk;
    const char* bytes;
  };

  // A block of rows of `width` fields whose long texts go into `texts`.
  CellBlock(int width, std::shared_ptr<TextArena> texts);
  CellBlock(const CellBlock&) = delete;
  CellBlock& operator=(const CellBlock&) = delete;

  int width() const { return _width; }
  std::uint32_t rowCount() const { return _rowCount; }
  const std::shared_ptr<TextArena>& texts() const { return _texts; }
  // Rows a chunk holds: what a builder gathers before it packs them.
  std::uint32_t rowsPerChunk() const { return _chunkMask + 1; }

  // The smallest and the largest number in `field` over all rows, for a
  // field that holds numbers only; read from the chunks' layouts, so no row
  // is touched.
  std::pair<std::int64_t, std::int64_t> numberRange(int field) const;

  // Whether some row holds a number / a text in `field`.
  bool holdsNumbers(int field) const { return (_kindsSeen[static_cast<std::size_t>(field)] & kSeenNumber) != 0; }
  bool holdsTexts(int field) const { return (_kindsSeen[static_cast<std::size_t>(field)] & kSeenText) != 0; }

  RowAt row(std::uint32_t position) const {
    const Chunk& chunk = _chunks[position >> _chunkShift];
    return {&chunk, chunk.rows + std::size_t(position & _chunkMask) * chunk.stride};
  }

  static BasicType::Kind kind(RowAt row, int field) {
    const FieldFormat& format = row.chunk->formats[field];
    switch (format.encoding) {
      case FieldFormat::NUMBER: return BasicType::Kind::NUMBER;
      case FieldFormat::MIXED: return static_cast<BasicType::Kind>(row.bytes[format.offset]);
      default: return BasicType::Kind::TEXT;
    }
  }
  // The number in a field that holds one.
  static std::int64_t number(RowAt row, int field) {
    const FieldFormat& format = row.chunk->formats[field];
    if (format.encoding == FieldFormat::MIXED) return static_cast<std::int64_t>(word(row.bytes + format.offset + 1));
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(format.base) +
                                     (word(row.bytes + format.offset) & format.mask));
  }
  // The text in a field that holds one; valid while the block lives.
  static std::string_view text(RowAt row, int field) {
    const FieldFormat& format = row.chunk->formats[field];
    const char* at = row.bytes + format.offset;
    switch (format.encoding) {
      case FieldFormat::SHORT_TEXT: return std::string_view(at + 1, static_cast<unsigned char>(*at));
      case FieldFormat::TEXT_REF: return row.chunk->texts->text(word(at));
      default: return row.chunk->texts->text(word(at + 1));
    }
  }
  // Calls onNumber(number) or onText(text) with the value in a field.
  template <typename OnNumber, typename OnText>
  static void visit(RowAt row, int field, OnNumber&& onNumber, OnText&& onText) {
    const FieldFormat& format = row.chunk->formats[field];
    const char* at = row.bytes + format.offset;
    switch (format.encoding) {
      case FieldFormat::NUMBER:
        onNumber(static_cast<std::int64_t>(static_cast<std::uint64_t>(format.base) + (word(at) & format.mask)));
        return;
      case FieldFormat::SHORT_TEXT:
        onText(std::string_view(at + 1, static_cast<unsigned char>(*at)));
        return;
      case FieldFormat::TEXT_REF:
        onText(row.chunk->texts->text(word(at)));
        return;
      case FieldFormat::MIXED:
        if (static_cast<BasicType::Kind>(*at) == BasicType::Kind::NUMBER) {
          onNumber(static_cast<std::int64_t>(word(at + 1)));
        } else {
          onText(row.chunk->texts->text(word(at + 1)));
        }
        return;
    }
  }
  // Calls visit(position, row) for the rows at positions [begin, end), in
  // order, finding each chunk once.
  template <typename Visit>
  void forEachRow(std::uint32_t begin, std::uint32_t end, Visit&& visit) const {
    forEachPiece(begin, end, [&](std::size_t pieceBegin, std::size_t pieceEnd) {
      const auto last = static_cast<std::uint32_t>(pieceEnd);
      for (auto position = static_cast<std::uint32_t>(pieceBegin); position < last;) {
        const Chunk& chunk = _chunks[position >> _chunkShift];
        const std::uint32_t chunkEnd = std::min(last, ((position >> _chunkShift) + 1) << _chunkShift);
        const char* bytes = chunk.rows + std::size_t(position & _chunkMask) * chunk.stride;
        for (; position < chunkEnd; ++position, bytes += chunk.stride) visit(position, RowAt{&chunk, bytes});
      }
    });
  }
  // The value in a field, its text viewing the block.
  static BasicType value(RowAt row, int field) {
    if (kind(row, field) == BasicType::Kind::NUMBER) return Number(number(row, field));
    return BasicType::viewOf(text(row, field));
  }
  // The field as a staged cell for a block whose arena is `texts`: a text
  // keeps its reference when it lies in that arena already.
  static StagedCell stage(RowAt row, int field, const TextArena* texts);

  // Where two cells first differ, as Row::firstDifference reports it: 0 when
  // equal, else -1 or 1 in the total order that puts the kinds apart first
  // (model/kinds.h); `kindsDiffer` tells whether the kinds differ.
  RELQUERY_ALWAYS_INLINE static int compare(RowAt left, int leftField, RowAt right, int rightField,
                                            bool& kindsDiffer) {
    const BasicType::Kind leftKind = kind(left, leftField);
    const BasicType::Kind rightKind = kind(right, rightField);
    kindsDiffer = leftKind != rightKind;
    if (kindsDiffer) return kinds::compare(leftKind, rightKind);
    if (leftKind == BasicType::Kind::NUMBER) {
      const std::int64_t leftNumber = number(left, leftField);
      const std::int64_t rightNumber = number(right, rightField);
      return leftNumber < rightNumber ? -1 : (leftNumber > rightNumber ? 1 : 0);
    }
    return BasicType::compareTexts(text(left, leftField), text(right, rightField));
  }

  // Packs `rowCount` rows of staged cells (width() each, row after row) into
  // a new chunk at the end; the block must end on a whole chunk unless this
  // is its last. Texts without a reference that do not fit a row go into
  // the arena.
  void pack(const StagedCell* cells, std::uint32_t rowCount);

  // The 8 bytes at `at`, as a little-endian number. Every chunk is followed
  // by 8 readable bytes, so a field's word never reads past its memory.
  static std::uint64_t word(const char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    if constexpr (std::endian::native == std::endian::big) value = swapBytes(value);
    return value;
  }
  // Copies `count` bytes; short copies, the common case for cells, without
  // a call.
  static void copyBytes(char* to, const char* from, std::size_t count) {
    if (count >= 8 && count <= 16) {
      std::memcpy(to, from, 8);
      std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4 && count < 8) {
      std::memcpy(to, from, 4);
      std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count < 4) {
      for (std::size_t index = 0; index < count; ++index) to[index] = from[index];
    } else {
      // Sixteen bytes at a time, the last sixteen overlapping.
      std::size_t at = 0;
      for (; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
      std::memcpy(to + count - 16, from + count - 16, 16);
    }
  }
  // Writes `value` as 8 little-endian bytes at `at`.
  static void storeWord(char* at, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::big) value = swapBytes(value);
    std::memcpy(at, &value, 8);
  }

 private:
  static std::uint64_t swapBytes(std::uint64_t value) {
    std::uint64_t swapped = 0;
    for (int index = 0; index < 8; ++index, value >>= 8) swapped = (swapped << 8) | (value & 0xff);
    return swapped;
  }

  static constexpr std::uint8_t kSeenNumber = 1;
  static constexpr std::uint8_t kSeenText = 2;

  char* allocate(std::size_t bytes);
  // Writes `rowCount` rows of staged cells into `rows`, `stride` bytes each,
  // laid out by `formats`; texts without a reference that do not fit a row
  // go into the arena.
  void writeRows(char* rows, std::size_t stride, const FieldFormat* formats, const StagedCell* cells,
                 std::uint32_t rowCount);

  int _width;
  std::uint32_t _rowCount = 0;
  int _chunkShift;
  std::uint32_t _chunkMask;
  std::vector<Chunk> _chunks;
  // The formats of every chunk, one after another, so that they stay
  // together in the cache.
  std::vector<FieldFormat> _formats;
  std::vector<std::uint8_t> _kindsSeen;
  std::shared_ptr<TextArena> _texts;
  // Chunks and their formats are carved from slabs that double up to a few
  // megabytes, so small tables stay small and large ones use huge pages.
  std::vector<std::unique_ptr<char[]>> _slabs;
  char* _slabNext = nullptr;
  std::size_t _slabLeft = 0;
  std::size_t _nextSlab = std::size_t(4) << 10;
};
