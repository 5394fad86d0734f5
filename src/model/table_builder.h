// Making new tables: the one owner of row storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/cell_block.h"
#include "model/row.h"
#include "model/row_list.h"
#include "model/table.h"
#include "model/text_arena.h"
#include "model/types.h"

// Builds a table row by row and looks after the storage its rows need, so
// that no one else ever does. While every row added is a row of one block
// seen through the same columns (the rows of one source table, say), the
// table shares that block and records only which rows it holds. A new row
// (appendRow, addJoined), or a row seen otherwise, turns the builder to making
// a block of its own: rows gather as staged cells and are packed a chunk at
// a time, their long texts keeping their place in the sources' arena. Not
// copyable.
class TableBuilder {
 public:
  // A table of `schema` named `name`, without rows yet. Its long texts share
  // the arena of the first source that has one (a run's tables all share the
  // one their input was read into).
  TableBuilder(Schema schema, std::string name, std::initializer_list<const Table*> sources = {});
  // A table that starts as `start`, whose texts go into `texts`.
  TableBuilder(Table start, std::shared_ptr<TextArena> texts);
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  const Schema& schema() const { return _table._schema; }


  // Appends a row of another table (shared when it can be, copied
  // otherwise); its width must be the schema's.
  void addRow(const Row& row);
  void addRows(const RowList& rows);
  // The rows of a list read once, to be joined many times (a product's
  // operands): they keep their block alive.
  class Prepared {
   public:
    std::size_t size() const { return _count; }

   private:
    friend class TableBuilder;
    std::shared_ptr<const CellBlock> _block;
    std::vector<StagedCell> _cells;
    std::size_t _width = 0;
    std::size_t _count = 0;
  };
  Prepared prepare(const RowList& rows);
  // Appends a new row: row `leftIndex` of `left` followed by row
  // `rightIndex` of `right`; SCHEMA_ERROR when their widths do not add up
  // to the schema's.
  void addJoined(const Prepared& left, std::size_t leftIndex, const Prepared& right, std::size_t rightIndex);

  // The cells of a new row, for a reader that fills many: each the number 0
  // until set; valid until the next row is made.
  class NewCells {
   public:
    void setNumber(int colIndex, std::int64_t value) {
      StagedCell& cell = _cells[colIndex];
      cell.kind = BasicType::Kind::NUMBER;
      cell.byRef = false;
      cell.number = value;
    }
    // Stores `bytes`, which lie in what keep() returned for this row.
    void setKeptText(int colIndex, std::string_view bytes) {
      StagedCell& cell = _cells[colIndex];
      cell.kind = BasicType::Kind::TEXT;
      cell.byRef = false;
      cell.text = bytes.data();
      cell.length = static_cast<std::uint32_t>(bytes.size());
    }

   private:
    friend class TableBuilder;
    explicit NewCells(StagedCell* cells) : _cells(cells) {}
    StagedCell* _cells;
  };
  NewCells appendRow();
  // A copy of `bytes` (a row line, say) that lasts until the row made last
  // is packed, so that its texts can be stored without another copy. Make
  // the row first: making one can pack the rows before it.
  std::string_view keep(std::string_view bytes);

  // Notes that no two rows of the table hold equal values (see
  // RowList::knownDistinct).
  void markDistinct() { _distinct = true; }
  // The finished table. The builder is not to be used afterwards.
  Table finish();

  // A table of `schema` named `name` whose rows are `rows`, shared with the
  // tables they come from.
  static Table share(Schema schema, std::string name, RowList rows);

 private:
  // The copies keep() makes, until their chunk is packed; they never
  // move meanwhile.
  class Scratch {
   public:
    const char* copy(std::string_view bytes);
    void clear();

   private:
    std::vector<std::unique_ptr<char[]>> _slabs;
    std::vector<std::unique_ptr<char[]>> _large;
    std::size_t _slab = 0;
    std::size_t _used = 0;
  };

  void startOwnBlock();
  StagedCell* stageRow();
  void stageCopy(const Row& row);
  void hold(const std::shared_ptr<const CellBlock>& block);
  void packStaged();

  Table _table;
  std::size_t _width;
  // Sharing: the rows so far are these rows of a source block.
  bool _sharing = true;
  RowList _shared;
  // Making a block: what is packed, and the rows after it.
  std::shared_ptr<CellBlock> _block;
  std::shared_ptr<TextArena> _texts;
  // Rows not yet packed, row after row; room for _stagedCapacity rows.
  std::unique_ptr<StagedCell[]> _staged;
  std::size_t _stagedRows = 0;
  std::size_t _stagedCapacity = 0;
  Scratch _scratch;
  bool _distinct = false;
  // Blocks whose bytes staged cells view.
  std::vector<std::shared_ptr<const CellBlock>> _held;
};
