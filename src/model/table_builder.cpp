// The one owner of row storage: blocks and arenas are made and shared here
// and nowhere else.
#include "model/table_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "model/uninitialized.h"

namespace {
// Bytes in one scratch slab. Copies above a quarter of it (16 KiB) get an allocation of their own,
// so moving on to the next slab leaves less than 16 KiB unused in the old one.
constexpr std::size_t kScratchSlab = std::size_t(64) << 10;

StagedCell zeroCell() {
  StagedCell cell;
  cell.number = 0;
  cell.length = 0;
  cell.kind = BasicType::Kind::NUMBER;
  cell.byRef = false;
  return cell;
}

// Null when no source has an arena; _texts is then filled in later, from the shared block or from
// the builder's own block after its first pack.
std::shared_ptr<TextArena> arenaOf(std::initializer_list<const Table*> sources) {
  for (const Table* source : sources) {
    const CellBlock* block = source->rows().block();
    if (block != nullptr && block->texts() != nullptr) return block->texts();
  }
  return nullptr;
}
}  // namespace

const char* TableBuilder::Scratch::copy(std::string_view bytes) {
  if (bytes.size() > kScratchSlab / 4) {
    _large.push_back(makeUninitialized<char>(bytes.size()));
    std::memcpy(_large.back().get(), bytes.data(), bytes.size());
    return _large.back().get();
  }
  // A slab is never enlarged, because staged cells point into it. After clear() the old slabs are
  // used again in order, so a new one is made only when _slab has run past the last.
  if (_slabs.empty() || bytes.size() > kScratchSlab - _used) {
    if (!_slabs.empty()) ++_slab;
    if (_slab == _slabs.size()) _slabs.push_back(makeUninitialized<char>(kScratchSlab));
    _used = 0;
  }
  char* place = _slabs[_slab].get() + _used;
  if (!bytes.empty()) std::memcpy(place, bytes.data(), bytes.size());
  _used += bytes.size();
  return place;
}

void TableBuilder::Scratch::clear() {
  // Large copies are freed here, while the slabs stay allocated for the next chunk of rows.
  _large.clear();
  _slab = 0;
  _used = 0;
}

// The width is read from _table, not from the parameter, which has been moved from by then; this
// relies on _table being declared before _width.
TableBuilder::TableBuilder(Schema schema, std::string name, std::initializer_list<const Table*> sources)
    : _table(std::move(schema), std::move(name)),
      _width(static_cast<std::size_t>(_table._schema.getColCount())),
      _texts(arenaOf(sources)) {}

TableBuilder::TableBuilder(Table start, std::shared_ptr<TextArena> texts)
    : _table(std::move(start)), _width(static_cast<std::size_t>(_table._schema.getColCount())), _texts(std::move(texts)) {
  // The rows of the starting table count as shared rows, so adding rows of the same view copies no
  // cells.
  if (_table._rows != nullptr) _shared = *_table._rows;
}

void TableBuilder::hold(const std::shared_ptr<const CellBlock>& block) {
  // Looks at the last block first, since neighbouring rows often come from the same one; the full
  // search then keeps the list free of duplicates.
  if (block == nullptr || (!_held.empty() && _held.back() == block)) return;
  if (std::find(_held.begin(), _held.end(), block) == _held.end()) _held.push_back(block);
}

void TableBuilder::startOwnBlock() {
  if (!_sharing) return;
  // Cleared before any row is copied: stageCopy() comes back here through stageRow(), and would
  // otherwise recurse. The switch is one-way.
  _sharing = false;
  if (_texts == nullptr && _shared.block() != nullptr) _texts = _shared.block()->texts();
  _block = std::make_shared<CellBlock>(static_cast<int>(_width), _texts);
  // The rows shared so far become rows of the new block.
  const RowList shared = std::move(_shared);
  _shared = RowList();
  for (std::size_t index = 0; index < shared.size(); ++index) stageCopy(shared[index]);
}

// Packing must come first: the staged cells may point into _scratch and into the blocks in _held,
// which can be let go only once the cells have been packed.
void TableBuilder::packStaged() {
  if (_stagedRows == 0) return;
  _block->pack(_staged.get(), static_cast<std::uint32_t>(_stagedRows));
  if (_texts == nullptr) _texts = _block->texts();
  _stagedRows = 0;
  _scratch.clear();
  _held.clear();
}

// Returns the cells of one more row, each set to the number 0. The pointer holds until the next
// call, which may pack the buffer or replace it with a larger one.
StagedCell* TableBuilder::stageRow() {
  startOwnBlock();
  if (_stagedRows == _stagedCapacity) {
    // A full chunk is packed when the next row is asked for, not when its last row is made,
    // because the caller still has to fill that last row.
    if (_stagedRows >= _block->rowsPerChunk()) {
      packStaged();
    } else {
      // The buffer grows to a chunk's rows, so small tables stay small.
      const std::size_t capacity = std::min<std::size_t>(std::max<std::size_t>(16, _stagedCapacity * 2),
                                                         _block->rowsPerChunk());
      auto grown = makeUninitialized<StagedCell>(capacity * _width);
      if (_stagedRows != 0) std::memcpy(grown.get(), _staged.get(), _stagedRows * _width * sizeof(StagedCell));
      _staged = std::move(grown);
      _stagedCapacity = capacity;
    }
  }
  // Row positions are 32-bit numbers, so the count of packed and staged rows together is kept
  // within that range.
  if (_block->rowCount() + _stagedRows >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  StagedCell* cells = _staged.get() + _stagedRows * _width;
  for (std::size_t colIndex = 0; colIndex < _width; ++colIndex) cells[colIndex] = zeroCell();
  ++_stagedRows;
  return cells;
}

void TableBuilder::stageCopy(const Row& row) {
  // The row is made before its source block is held: stageRow() may pack, which empties _held and
  // would drop a block held earlier while the new cells still view it.
  StagedCell* cells = stageRow();
  const RowList& list = *row.list();
  hold(list.sharedBlock());
  const CellBlock::RowAt at = list.block()->row(row.blockPosition());
  for (int colIndex = 0; colIndex < list.width(); ++colIndex) {
    cells[colIndex] = CellBlock::stage(at, list.field(colIndex), _texts.get());
  }
}

// Shares the row by recording its position while it has the same view as the rows before it. The
// first row that differs falls through to stageCopy(), which first copies the shared rows into an
// own block, so the order of rows is kept.
void TableBuilder::addRow(const Row& row) {
  if (row.getColCount() != static_cast<int>(_width)) throw Schema::SCHEMA_ERROR;
  if (_sharing) {
    if (_shared.block() == nullptr) {
      // The first row chooses the block and the columns to share.
      _shared = row.list()->subset({});
    }
    if (_shared.sameView(*row.list())) {
      // A whole-block list of 3 rows gets the positions 0, 1, 2 written out before the new row's
      // position is added behind them.
      if (_shared._allRows) {
        // Whole-block lists record positions once they are added to.
        std::vector<std::uint32_t> positions(_shared._count);
        for (std::size_t index = 0; index < positions.size(); ++index) positions[index] = static_cast<std::uint32_t>(index);
        _shared._positions = std::move(positions);
        _shared._allRows = false;
      }
      _shared._positions.push_back(row.blockPosition());
      ++_shared._count;
      return;
    }
  }
  stageCopy(row);
}

void TableBuilder::addRows(const RowList& rows) {
  for (std::size_t index = 0; index < rows.size(); ++index) addRow(rows[index]);
}

TableBuilder::NewCells TableBuilder::appendRow() { return NewCells(stageRow()); }

std::string_view TableBuilder::keep(std::string_view bytes) {
  if (bytes.size() > StagedCell::kLongestText) throw std::bad_alloc();
  return std::string_view(_scratch.copy(bytes), bytes.size());
}

// Stages all cells into one flat array, row after row: with a width of 2, row 3 starts at cell 6.
TableBuilder::Prepared TableBuilder::prepare(const RowList& rows) {
  Prepared prepared;
  prepared._block = rows.sharedBlock();
  prepared._width = static_cast<std::size_t>(rows.width());
  prepared._count = rows.size();
  prepared._cells.reserve(rows.size() * prepared._width);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const CellBlock::RowAt at = rows.rowAt(index);
    for (int colIndex = 0; colIndex < rows.width(); ++colIndex) {
      prepared._cells.push_back(CellBlock::stage(at, rows.field(colIndex), _texts.get()));
    }
  }
  return prepared;
}

// With widths 2 and 3 the left cells go to columns 0-1 and the right ones to 2-4. The blocks are
// not put in _held, so both operands must stay alive until the row is packed, at the latest by
// finish().
void TableBuilder::addJoined(const Prepared& left, std::size_t leftIndex, const Prepared& right,
                             std::size_t rightIndex) {
  if (left._width + right._width != _width) throw Schema::SCHEMA_ERROR;
  StagedCell* cells = stageRow();
  std::copy_n(left._cells.data() + leftIndex * left._width, left._width, cells);
  std::copy_n(right._cells.data() + rightIndex * right._width, right._width, cells + left._width);
}

// Packs the last, partly filled chunk when the builder has its own block. A result without rows is
// stored as a null pointer, as Table expects.
Table TableBuilder::finish() {
  RowList rows;
  if (_sharing) {
    rows = std::move(_shared);
  } else {
    packStaged();
    if (_block->rowCount() != 0) rows = RowList(std::move(_block));
  }
  if (_distinct) rows.markDistinct();
  _table._rows = rows.empty() ? nullptr : std::make_shared<const RowList>(std::move(rows));
  _held.clear();
  return std::move(_table);
}

Table TableBuilder::share(Schema schema, std::string name, RowList rows) {
  Table table(std::move(schema), std::move(name));
  if (!rows.empty()) table._rows = std::make_shared<const RowList>(std::move(rows));
  return table;
}
