// Schemas: column access, equality, concatenation, pairing and the column
// list of a projection.
#include "model/schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace testSupport;

// A name that is not found is an ordinary answer, -1, while an index out of range throws. Names
// must match exactly, without trimming.
TEST(SchemaAccess, NamesTypesAndIndexesWithRangeChecks) {
  Schema schema("id int, name char, Name char(9)");
  EXPECT_EQ(schema.getColCount(), 3);
  EXPECT_EQ(schema.getColName(1), "name");
  EXPECT_EQ(schema.getColTypeName(2), "char(9)");
  EXPECT_EQ(schema.getColIndexByName("Name"), 2) << "names are case-sensitive";
  EXPECT_EQ(schema.getColIndexByName("name"), 1);
  EXPECT_EQ(schema.getColIndexByName("nam"), -1);
  EXPECT_EQ(schema.getColIndexByName(" id"), -1);
  for (int badIndex : {-1, 3}) {
    EXPECT_THROW(schema.getColName(badIndex), Schema::Exception) << "getColName " << badIndex;
    EXPECT_THROW(schema.getColTypeName(badIndex), Schema::Exception) << "getColTypeName " << badIndex;
    EXPECT_THROW(schema.setColName(badIndex, "x"), Schema::Exception) << "setColName " << badIndex;
  }
  // This leaves two columns called "name", a state other tests here also build through setColName.
  // Lookup by name then reaches only the first, and the second can be addressed by index alone.
  schema.setColName(0, "name");
  EXPECT_EQ(columnsText(schema), "name int, name char, Name char(9)") << "setColName checks nothing";
  EXPECT_EQ(schema.getColIndexByName("name"), 0) << "the first column of a name wins";
}

// The order of columns does not matter, but name, type and number of columns do. The length
// belongs to the type, so char and char(5) differ.
TEST(SchemaEquality, SameColumnsInAnyOrder) {
  struct Case {
    std::string left;
    std::string right;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"a int, b char", "a int, b char", true},
      {"a int, b char", "b char, a int", true},
      {"a int, b char", "a int, b char(5)", false},
      {"a int, b char", "a char, b char", false},
      {"a int, b char", "a int", false},
      {"a int", "a int, b char", false},
      {"a int, b char", "A int, b char", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Schema(test.left) == Schema(test.right), test.equal) << test.left << " == " << test.right;
  }
}

TEST(SchemaCombination, ConcatenationAndSharedNames) {
  EXPECT_EQ(columnsText(Schema("b char, a int") + Schema("c int")), "b char, a int, c int");
  EXPECT_TRUE(Schema::different(Schema("a int, b char"), Schema("c int, d char")));
  EXPECT_FALSE(Schema::different(Schema("a int, b char"), Schema("c int, b int")))
      << "one shared name is enough, whatever the types";
  EXPECT_FALSE(Schema::different(Schema("a int"), Schema("a int")));
  EXPECT_TRUE(Schema::different(Schema("a int"), Schema("A int")));
}

// Entry i of the result is the index of the right column that pairs with left column i, or -1 if
// none does. A right column is used up once it is taken.
TEST(SchemaMatching, PairsColumnsOneToOneByNameAndType) {
  EXPECT_EQ(Schema::matchColumns(Schema("a int, b char"), Schema("b char, a int")), (std::vector<int>{1, 0}));
  EXPECT_EQ(Schema::matchColumns(Schema("a int, b char"), Schema("a int, b char")), (std::vector<int>{0, 1}));
  EXPECT_EQ(Schema::matchColumns(Schema("a int, b char"), Schema("a int, b int")), (std::vector<int>{0, -1}));
  // Both columns are now called p. Against itself the first p takes column 0 and the second must
  // move on to column 1; against "p int, q int" the only p is already taken, so the second gets
  // -1.
  Schema twice("p int, q int");
  twice.setColName(1, "p");
  EXPECT_EQ(Schema::matchColumns(twice, twice), (std::vector<int>{0, 1}))
      << "the second column of a doubled name takes the second partner";
  EXPECT_EQ(Schema::matchColumns(twice, Schema("p int, q int")), (std::vector<int>{0, -1}));
}

// The schema decides the order and the list only how often a column appears: "age,id,age" gives id
// once and then age twice. List entries are trimmed, and empty or unknown ones are skipped without
// an error, so a list without a known name gives an empty header.
TEST(SchemaHeaderForColumns, NamedColumnsInSchemaOrder) {
  const Schema schema("id int, name char(20), age int");
  struct Case {
    std::string list;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"age,id", "id int, age int"},
      {"name", "name char(20)"},
      {"", ""},
      {"nosuch", ""},
      {"NAME", ""},
      {"age,age", "age int, age int"},
      {"age,id,age", "id int, age int, age int"},
      {" age , , id,", "id int, age int"},
      {"id, nosuch, name", "id int, name char(20)"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Schema::getHeaderForColumns(schema, test.list), test.expected) << "columns \"" << test.list << "\"";
  }
}

// Where matchColumns reports a column without a partner as -1, pairColumns throws, so its callers
// receive only usable indexes.
TEST(SchemaPairing, EqualSchemasWhoseColumnsAllFindAPartner) {
  struct Case {
    std::string left;
    std::string right;
    std::string expected;  // the pairing, or the failure
  };
  const std::vector<Case> cases = {
      {"a int, b char", "a int, b char", "0 1"},
      {"a int, b char", "b char, a int", "1 0"},
      {"a int", "a int, b char", "SCHEMA_ERROR"},
      {"a int, b char", "a int, b int", "SCHEMA_ERROR"},
  };
  for (const Case& test : cases) {
    // The pairing runs inside the function handed to outcome, so a failure becomes text and is
    // compared like any other result.
    EXPECT_EQ(outcome([&] {
                std::string text;
                for (int partner : Schema::pairColumns(Schema(test.left), Schema(test.right))) {
                  if (!text.empty()) text += ' ';
                  text += std::to_string(partner);
                }
                return text;
              }),
              test.expected)
        << test.left << " with " << test.right;
  }
  // Equal schemas that a renaming gave two columns of one name: one of them
  // finds no partner of its own.
  Schema twice("p int, q int");
  twice.setColName(1, "p");
  // Equality alone does not promise a pairing: these two schemas compare equal and pairing them
  // still throws.
  EXPECT_TRUE(twice == Schema("p int, q int"));
  EXPECT_THROW(Schema::pairColumns(twice, Schema("p int, q int")), Schema::Exception);
}

// Each column as the parse reads it: cut at commas, blanks at the ends left
// out, offsets into the list (begin, end).
TEST(Schema, ColumnSpansAreTheTrimmedPiecesBetweenCommas) {
  struct Case {
    const char* list;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
  };
  // The end is exclusive. In " a int ,b char" the first piece covers offsets 1 to 5 and the comma
  // is at 7, so the spans are {1, 6} and {8, 14}. An empty piece still gets a span, with begin
  // equal to end: a trailing comma at 5 gives {6, 6}, the end of the list.
  const std::vector<Case> cases = {
      {"a int", {{0, 5}}},
      {" a int ,b char", {{1, 6}, {8, 14}}},
      {"", {{0, 0}}},
      {"  ", {{0, 0}}},
      {"a int,,b int", {{0, 5}, {6, 6}, {7, 12}}},
      {"a int,", {{0, 5}, {6, 6}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // The spans are copied into pairs, which can be compared with the expected list directly.
    for (const Schema::ColumnSpan& span : Schema::columnSpans(c.list)) spans.emplace_back(span.begin, span.end);
    EXPECT_EQ(spans, c.spans) << '"' << c.list << '"';
  }
}

}  // namespace
