// Making tables: rows shared with their sources, new rows, and the storage
// that a finished table keeps alive.
#include "model/table_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

// Texts that outlive the tables they were read into.
const char* const kSources =
    "L(a char)\n'left text that is long'\n\n"
    "R(b char)\n'right text that is long'\n";

TEST(TableBuilder, RowsOutliveTheirSources) {
  // Declared outside the block and filled inside it, the optional lets the table outlive
  // `sources`, the builder and the prepared rows, which are destroyed at the closing brace.
  std::optional<Table> built;
  {
    const std::vector<Table> sources = readTables(kSources);
    const Table& left = sources.at(0);
    const Table& right = sources.at(1);
    TableBuilder builder(left.getSchema() + right.getSchema(), "J", {&left, &right});
    const TableBuilder::Prepared leftRows = builder.prepare(left.rows());
    const TableBuilder::Prepared rightRows = builder.prepare(right.rows());
    builder.addJoined(leftRows, 0, rightRows, 0);
    // Swapping the two sides is possible because both have one column: row 0 of `right` fills a
    // and row 0 of `left` fills b.
    builder.addJoined(rightRows, 0, leftRows, 0);
    built.emplace(builder.finish());
  }
  // The sources are gone; their storage lives on in the built table.
  EXPECT_EQ(describe(*built), "J(a char, b char) ['left text that is long','right text that is long'] "
                              "['right text that is long','left text that is long']");
}

TEST(TableBuilder, NewRowsStartAsZeros) {
  TableBuilder builder(Schema("a int, b char, c int"), "N");
  // This row is left untouched, so it must read [0,0,0]: a new cell is the number 0 even in the
  // char column b.
  builder.appendRow();
  TableBuilder::NewCells cells = builder.appendRow();
  // keep() hands the text to the builder and returns what setKeptText() takes. Only column 1 is
  // set, so the cells beside it must stay 0.
  cells.setKeptText(1, builder.keep("kept"));
  EXPECT_EQ(describe(builder.finish()), "N(a int, b char, c int) [0,0,0] [0,'kept',0]");
}

TEST(TableBuilder, SharesTheRowsOfOneBlockAndCopiesOthers) {
  const std::vector<Table> sources = readTables(kSources);
  const Table& left = sources.at(0);
  const Table& right = sources.at(1);

  TableBuilder again(left.getSchema(), "L", {&left});
  again.addRows(left.rows());
  again.addRows(left.rows());
  const Table twice = again.finish();
  EXPECT_EQ(describe(twice), "L(a char) ['left text that is long'] ['left text that is long']");
  // describe() prints the same for shared and copied rows, so only comparing the blocks tells them
  // apart.
  EXPECT_EQ(twice.rows().block(), left.rows().block()) << "rows of one block are shared, not copied";

  // `right` names its column b, yet its row is accepted under the schema of `left`: being one
  // column wide is enough, and the result calls the column a.
  TableBuilder mixed(left.getSchema(), "L", {&left, &right});
  mixed.addRows(left.rows());
  mixed.addRows(right.rows());
  const Table both = mixed.finish();
  EXPECT_EQ(describe(both), "L(a char) ['left text that is long'] ['right text that is long']");
  EXPECT_NE(both.rows().block(), left.rows().block()) << "rows of two blocks go into one of the table's own";
  EXPECT_EQ(describe(left), "L(a char) ['left text that is long']") << "the sources stay as they were";
}

TEST(TableBuilder, CopiedRowsKeepTheirTextsInTheSourcesArena) {
  // Texts of very different lengths in one column live in the arena, which
  // the tables read from one input share; a copy refers to the same bytes.
  const std::string longText(300, 'x');
  const std::vector<Table> sources = readTables("A(a char, b int)\n'" + longText + "',1\n'',2\n\nB(c int)\n7\n");
  const Table& texts = sources.at(0);
  const Table& numbers = sources.at(1);
  std::optional<Table> joined;
  {
    TableBuilder builder(Schema("a char, b int, c int"), "J", {&texts, &numbers});
    const TableBuilder::Prepared textRows = builder.prepare(texts.rows());
    const TableBuilder::Prepared numberRows = builder.prepare(numbers.rows());
    for (std::size_t index = 0; index < textRows.size(); ++index) builder.addJoined(textRows, index, numberRows, 0);
    joined.emplace(builder.finish());
  }
  // Equal texts could still be two copies, so the addresses of the first bytes are compared;
  // `texts` is still alive, which keeps its pointer valid.
  EXPECT_EQ(joined->getRow(0).getValue(0).getText().data(), texts.getRow(0).getValue(0).getText().data())
      << "the long text is not copied";
  EXPECT_EQ(describe(*joined), "J(a char, b int, c int) ['" + longText + "',1,7] ['',2,7]");
}

TEST(TableBuilder, PreparedRowsJoinInAnyOrder) {
  const std::vector<Table> sources = readTables("A(a int, b char)\n1,'x'\n2,'a text longer than sixteen'\n\nB(c char)\n'p'\n'q'\n");
  TableBuilder builder(Schema("a int, b char, c char"), "J", {&sources.at(0), &sources.at(1)});
  const TableBuilder::Prepared left = builder.prepare(sources.at(0).rows());
  // subset({1, 0}) reverses the rows, so prepared index 0 is 'q' and index 1 is 'p'.
  const TableBuilder::Prepared right = builder.prepare(sources.at(1).rows().subset({1, 0}));
  EXPECT_EQ(left.size(), 2u);
  // Indexes refer to the prepared order, and rows come out in the order of these calls: left 1
  // with right 0 gives the row that starts with 2 and ends with 'q'. A prepared row may be used
  // again, as left 1 and right 1 are.
  builder.addJoined(left, 1, right, 0);
  builder.addJoined(left, 0, right, 1);
  builder.addJoined(left, 1, right, 1);
  EXPECT_EQ(describe(builder.finish()),
            "J(a int, b char, c char) [2,'a text longer than sixteen','q'] [1,'x','p'] [2,'a text longer than sixteen','p']");
}

TEST(TableBuilder, RowsAreCheckedForWidth) {
  const std::vector<Table> sources = readTables(kSources);
  TableBuilder builder(Schema("a int, b int"), "W");
  const TableBuilder::Prepared left = builder.prepare(sources.at(0).rows());
  const TableBuilder::Prepared right = builder.prepare(sources.at(1).rows());
  TableBuilder wider(Schema("a int, b int, c int"), "X");
  // Rows prepared by `builder` are handed to `wider`: 1 + 1 columns against 3 must throw.
  EXPECT_THROW(wider.addJoined(left, 0, right, 0), Schema::Exception) << "two one-column rows fill no three columns";
  EXPECT_THROW(builder.addRow(sources.at(0).getRow(0)), Schema::Exception);
  // An earlier addRow() on this builder threw; the result still has exactly one row, so the failed
  // call left nothing behind.
  builder.addJoined(left, 0, right, 0);
  EXPECT_EQ(describe(builder.finish()), "W(a int, b int) ['left text that is long','right text that is long']")
      << "two one-column rows fill two columns, whatever their types";
}

}  // namespace
