// Making tables: rows shared with their sources, new rows, and the storage
// that a finished table keeps alive or compacts.
#include "model/table_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

// Texts longer than eight bytes live in a store, not in their cell.
const char* const kSources =
    "L(a char)\n'left text that is long'\n\n"
    "R(b char)\n'right text that is long'\n";

TEST(TableBuilder, RowsOutliveTheirSources) {
  std::optional<Table> built;
  {
    const std::vector<Table> sources = readTables(kSources);
    const Table& left = sources.at(0);
    const Table& right = sources.at(1);
    TableBuilder builder(left.getSchema() + right.getSchema(), "J", {&left, &right});
    builder.addJoined(left.getRow(0), right.getRow(0));
    Row swapped = builder.newRow(2);
    swapped.setValue(0, right.getRow(0).getValue(0));
    swapped.setValue(1, left.getRow(0).getValue(0));
    built.emplace(builder.finish());
  }
  // The sources are gone; their stores live on in the built table.
  EXPECT_EQ(describe(*built), "J(a char, b char) ['left text that is long','right text that is long'] "
                              "['right text that is long','left text that is long']");
}

TEST(TableBuilder, NewRowsStartAsZerosAndDroppedRowsLeaveNoTrace) {
  TableBuilder builder(Schema("a int, b char, c int"), "N");
  EXPECT_EQ(rowText(builder.newRow(3)), "0,0,0");
  Row second = builder.newRow(3);
  second.setValue(0, Number(7));
  second.setValue(1, builder.text("a text of some length"));
  builder.dropNewRow();
  EXPECT_EQ(rowText(builder.newRow(3)), "0,0,0") << "the room given back holds zeros again";
  Row kept = builder.newRow(3);
  kept.setValue(1, builder.text("kept"));
  EXPECT_EQ(describe(builder.finish()), "N(a int, b char, c int) [0,0,0] [0,0,0] [0,'kept',0]");
}

TEST(TableBuilder, StartsFromATableAndSharesItsRows) {
  const std::vector<Table> sources = readTables(kSources);
  TableBuilder builder(sources.at(0), {&sources.at(1)});
  builder.addRows(sources.at(1).rows());
  builder.rows().erase(builder.rows().begin());
  const Table built = builder.finish();
  EXPECT_EQ(describe(built), "L(a char) ['right text that is long']");
  EXPECT_EQ(built.getRow(0).cells(), sources.at(1).getRow(0).cells()) << "rows are shared, not copied";
  EXPECT_EQ(describe(sources.at(0)), "L(a char) ['left text that is long']") << "the start is a copy";
}

TEST(TableBuilder, ManyStoresAreCompactedIntoOne) {
  // Each table read has a store of its own; a table built from another one
  // and one more source rests on one store more, up to a handful, and then
  // its cells and texts are copied into one store of its own.
  constexpr int kTables = 20;
  std::string blocks;
  for (int index = 0; index < kTables; ++index) {
    blocks += "T(a char)\n'text number " + std::to_string(index) + "'\n\n";
  }
  std::optional<std::vector<Table>> sources(readTables(blocks));
  Table folded = sources->at(0);
  for (int index = 1; index < kTables; ++index) {
    TableBuilder step(folded, {&sources->at(index)});
    step.addRows(sources->at(index).rows());
    folded = step.finish();
    const bool copied = folded.getRow(0).getValue(0).getText().data() !=
                        sources->at(0).getRow(0).getValue(0).getText().data();
    // 16 stores are kept as they are; the 17th source makes one.
    EXPECT_EQ(copied, index + 1 > 16) << "after " << index + 1 << " sources";
  }
  sources.reset();
  ASSERT_EQ(folded.getRowCount(), static_cast<std::size_t>(kTables));
  for (int index = 0; index < kTables; ++index) {
    EXPECT_EQ(folded.getRow(index).getValue(0).getText(), "text number " + std::to_string(index));
  }
}

}  // namespace
