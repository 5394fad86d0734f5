// Packing rows into chunks, and the slabs the chunks live in.
#include "model/cell_block.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

#include "model/uninitialized.h"

namespace {

// A builder gathers a chunk's rows as staged cells before packing them;
// this bounds that buffer, and with it the size of a packed chunk.
constexpr std::size_t kStagingBytes = std::size_t(512) << 10;
constexpr int kMostRowsPerChunkShift = 16;
// Slabs double up to this size (a larger piece gets a slab its size). A slab
// is used up to its last chunk that fits; what is left is never touched, so
// it takes no memory.
constexpr std::size_t kLargestSlab = std::size_t(32) << 20;

// Bytes needed for the numbers 0 to `span`.
std::uint8_t bytesFor(std::uint64_t span) { return static_cast<std::uint8_t>((std::bit_width(span) + 7) / 8); }

}  // namespace

CellBlock::CellBlock(int width, std::shared_ptr<TextArena> texts)
    : _width(width), _kindsSeen(static_cast<std::size_t>(width), 0), _texts(std::move(texts)) {
  const std::size_t rowBytes = sizeof(StagedCell) * static_cast<std::size_t>(std::max(width, 1));
  const std::size_t rows = std::max<std::size_t>(1, kStagingBytes / rowBytes);
  _chunkShift = std::min(static_cast<int>(std::bit_width(rows)) - 1, kMostRowsPerChunkShift);
  _chunkMask = (std::uint32_t(1) << _chunkShift) - 1;
}

char* CellBlock::allocate(std::size_t bytes) {
  // A piece past half the address room has no power-of-two slab: rounding
  // it up would wrap (on a 32-bit machine, past 2 GiB).
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
  bytes = (bytes + 7) & ~std::size_t(7);
  if (bytes > _slabLeft) {
    const std::size_t size = std::max(_nextSlab, std::bit_ceil(bytes));
    _slabs.push_back(makeUninitialized<char>(size));
    _slabNext = _slabs.back().get();
    _slabLeft = size;
    _nextSlab = std::min(_nextSlab * 2, kLargestSlab);
  }
  char* piece = _slabNext;
  _slabNext += bytes;
  _slabLeft -= bytes;
  return piece;
}

std::pair<std::int64_t, std::int64_t> CellBlock::numberRange(int field) const {
  std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
  std::int64_t largest = std::numeric_limits<std::int64_t>::min();
  for (const Chunk& chunk : _chunks) {
    const FieldFormat& format = chunk.formats[field];
    smallest = std::min(smallest, format.base);
    largest = std::max(largest, format.largest);
  }
  return {smallest, largest};
}

StagedCell CellBlock::stage(RowAt row, int field, const TextArena* texts) {
  StagedCell cell;
  cell.kind = kind(row, field);
  cell.byRef = false;
  cell.length = 0;
  if (cell.kind == BasicType::Kind::NUMBER) {
    cell.number = number(row, field);
    return cell;
  }
  const FieldFormat& format = row.chunk->formats[field];
  const std::string_view bytes = text(row, field);
  cell.length = static_cast<std::uint32_t>(bytes.size());
  if (format.encoding != FieldFormat::SHORT_TEXT && row.chunk->texts == texts) {
    cell.byRef = true;
    cell.ref = word(row.bytes + format.offset + (format.encoding == FieldFormat::MIXED ? 1 : 0));
  } else {
    cell.text = bytes.data();
  }
  return cell;
}

namespace {

// Lays out one field of a chunk of `rowCount` staged rows of `width` cells,
// from what they hold: numbers alone as distances from the smallest, in the
// fewest bytes; texts alone in the row or as references; both kinds with a
// kind byte. Sets `format` but its offset, and tells the bytes the field
// takes in a row and the kinds it holds.
struct ChosenFormat {
  std::size_t bytes;
  bool numbers;
  bool texts;
};
ChosenFormat chooseFormat(const StagedCell* cells, std::size_t width, std::size_t field, std::uint32_t rowCount,
                          FieldFormat& format) {
  bool numbers = false;
  bool texts = false;
  std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
  std::int64_t largest = std::numeric_limits<std::int64_t>::min();
  std::size_t longest = 0;
  std::size_t bytesToStore = 0;
  for (std::uint32_t rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
    const StagedCell& cell = cells[rowIndex * width + field];
    if (cell.kind == BasicType::Kind::NUMBER) {
      numbers = true;
      smallest = std::min(smallest, cell.number);
      largest = std::max(largest, cell.number);
    } else {
      texts = true;
      longest = std::max<std::size_t>(longest, cell.length);
      if (!cell.byRef) bytesToStore += cell.length;
    }
  }
  format.width = 0;
  format.mask = 0;
  format.base = 0;
  format.largest = 0;
  if (numbers && texts) {
    format.encoding = FieldFormat::MIXED;
    return {9, numbers, texts};
  }
  if (numbers) {
    format.encoding = FieldFormat::NUMBER;
    format.width = bytesFor(static_cast<std::uint64_t>(largest) - static_cast<std::uint64_t>(smallest));
    format.mask = format.width == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * format.width)) - 1;
    format.base = smallest;
    format.largest = largest;
    return {format.width, numbers, texts};
  }
  // Texts in the row when that costs little more than a reference and the
  // bytes it would bring into the arena; no lookup is cheaper.
  const std::size_t newBytesPerRow = bytesToStore / rowCount;
  if (longest <= 255 && longest <= newBytesPerRow + 15) {
    format.encoding = FieldFormat::SHORT_TEXT;
    format.width = static_cast<std::uint8_t>(longest);
    return {1 + longest, numbers, texts};
  }
  format.encoding = FieldFormat::TEXT_REF;
  return {8, numbers, texts};
}

// The most bytes a row of a chunk laid out by `formats` takes written out as
// a row line (a sign and 19 digits a number, quotes and bytes a text, the
// commas and the line end); 0 when a field holds texts of any length.
std::uint32_t longestLineOf(const FieldFormat* formats, std::size_t width) {
  std::size_t longestLine = 1;
  for (std::size_t field = 0; field < width; ++field) {
    switch (formats[field].encoding) {
      case FieldFormat::NUMBER: longestLine += 21; break;
      case FieldFormat::SHORT_TEXT: longestLine += 3 + formats[field].width; break;
      default: return 0;
    }
  }
  return static_cast<std::uint32_t>(longestLine);
}

}  // namespace

void CellBlock::pack(const StagedCell* cells, std::uint32_t rowCount) {
  if (rowCount == 0) return;
  if (rowCount > std::numeric_limits<std::uint32_t>::max() - _rowCount) throw std::bad_alloc();
  const std::size_t width = static_cast<std::size_t>(_width);
  const FieldFormat* formatsBefore = _formats.data();
  _formats.resize(_formats.size() + width);
  if (_formats.data() != formatsBefore) {
    for (std::size_t chunk = 0; chunk < _chunks.size(); ++chunk) _chunks[chunk].formats = _formats.data() + chunk * width;
  }
  FieldFormat* formats = _formats.data() + _chunks.size() * width;
  std::size_t stride = 0;
  for (std::size_t field = 0; field < width; ++field) {
    const ChosenFormat chosen = chooseFormat(cells, width, field, rowCount, formats[field]);
    formats[field].offset = static_cast<std::uint32_t>(stride);
    stride += chosen.bytes;
    _kindsSeen[field] |= (chosen.numbers ? kSeenNumber : 0) | (chosen.texts ? kSeenText : 0);
  }
  if (stride > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  char* rows = allocate(std::size_t(rowCount) * stride + 8);
  writeRows(rows, stride, formats, cells, rowCount);
  std::memset(rows + std::size_t(rowCount) * stride, 0, 8);
  _chunks.push_back({rows, formats, _texts.get(), static_cast<std::uint32_t>(stride), longestLineOf(formats, width)});
  _rowCount += rowCount;
}

void CellBlock::writeRows(char* rows, std::size_t stride, const FieldFormat* formats, const StagedCell* cells,
                          std::uint32_t rowCount) {
  const std::size_t width = static_cast<std::size_t>(_width);
  auto textOf = [&](const StagedCell& cell) {
    return cell.byRef ? _texts->text(cell.ref) : std::string_view(cell.text, cell.length);
  };
  auto storeRef = [&](char* at, const StagedCell& cell) {
    if (cell.byRef) {
      storeWord(at, cell.ref);
      return;
    }
    if (_texts == nullptr) _texts = std::make_shared<TextArena>();
    storeWord(at, _texts->add(std::string_view(cell.text, cell.length)));
  };
  for (std::uint32_t rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
    char* row = rows + std::size_t(rowIndex) * stride;
    const StagedCell* rowCells = cells + std::size_t(rowIndex) * width;
    // Fields are written in the order they lie; a number's 8-byte store
    // runs into the next field (or the chunk's end), which is written after.
    for (std::size_t field = 0; field < width; ++field) {
      const FieldFormat& format = formats[field];
      const StagedCell& cell = rowCells[field];
      char* at = row + format.offset;
      switch (format.encoding) {
        case FieldFormat::NUMBER:
          storeWord(at, static_cast<std::uint64_t>(cell.number) - static_cast<std::uint64_t>(format.base));
          break;
        case FieldFormat::SHORT_TEXT: {
          const std::string_view bytes = textOf(cell);
          *at = static_cast<char>(bytes.size());
          // Zeros after the text, a word at a time before the text is copied
          // over the first of them (a last word may run into what is written
          // next).
          for (std::size_t offset = bytes.size() & ~std::size_t(7); offset < format.width; offset += 8) {
            storeWord(at + 1 + offset, 0);
          }
          copyBytes(at + 1, bytes.data(), bytes.size());
          break;
        }
        case FieldFormat::TEXT_REF:
          storeRef(at, cell);
          break;
        case FieldFormat::MIXED:
          *at = static_cast<char>(cell.kind);
          if (cell.kind == BasicType::Kind::NUMBER) {
            storeWord(at + 1, static_cast<std::uint64_t>(cell.number));
          } else {
            storeRef(at + 1, cell);
          }
          break;
      }
    }
  }
}
