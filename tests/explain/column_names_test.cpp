// Names that are no column: which column a misspelt name is taken for, and
// which operands of a condition and entries of a column list get a note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explain/column_names.h"

namespace {

TEST(ExplainColumnNames, ClosestColumn) {
  const Schema schema("id int, name char, dept int, salary int, department char, x int");
  struct Case {
    const char* name;
    const char* closest;  // empty: none
  } cases[] = {
      {"nme", "name"},          // a letter left out
      {"naem", "name"},         // two neighbours swapped
      {"Name", "name"},         // letter case alone
      {"DEPT", "dept"},         // letter case alone, all of it
      {"dep", "dept"},          // the nearer of dept and department
      {"departmnt", "department"},
      {"salry", "salary"},
      {"nosuch", ""},           // nothing near
      {"ix", ""},               // two letters: any other is one edit away
      {"y", ""},
      {"name", ""},             // the column itself is no slip
      {"", ""},
  };
  for (const Case& test : cases) {
    const std::optional<std::string> closest = explain::closestColumn(schema, test.name);
    EXPECT_EQ(closest.value_or(""), test.closest) << "name `" << test.name << "`";
  }
  // Of two columns equally near, the first.
  EXPECT_EQ(explain::closestColumn(Schema("bat int, cat int"), "at").value_or(""), "bat");
}

TEST(ExplainColumnNames, ConditionNotesOnlyForNamesOfNoColumn) {
  const Schema schema("id int, name char");
  // Columns, quoted literals, integers and empty operands get no note; each
  // stray name one, once, in the order it stands.
  const std::vector<std::string> notes = explain::conditionNotes(
      "OR(EQ(nme,'nme'),AND(EQ( -12 ,id),OR(EQ(x1,),NEQ(nme,+3))))", schema, "T");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "`nme` is no column of `T` (id, name), so it reads as the number 0; the closest column "
                      "name is name");
  EXPECT_EQ(notes[1], "`x1` is no column of `T` (id, name), so it reads as the number 0");
  EXPECT_TRUE(explain::conditionNotes("EQ(nme,1", schema, "T").empty()) << "a condition that cannot be read";
}

TEST(ExplainColumnNames, NotesAreSummedUpPastFive) {
  const Schema schema("id int");
  const std::vector<std::string> notes =
      explain::conditionNotes("OR(EQ(a1,b1),OR(EQ(a2,b2),OR(EQ(a3,b3),EQ(a4,id))))", schema, "T");
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[4], "`a3` is no column of `T` (id), so it reads as the number 0");
  EXPECT_EQ(notes[5], "2 more names in the condition are no column either");
  const std::vector<std::string> listNotes = explain::columnListNotes("a,b,c,d,e,f,g,id,a", schema, "T");
  ASSERT_EQ(listNotes.size(), 6u);
  EXPECT_EQ(listNotes[5], "2 more names in the column list are no column either");
}

TEST(ExplainColumnNames, ComparisonOperands) {
  const Schema schema("id int, name char");
  EXPECT_EQ(explain::comparisonOperandLines("EQ(nme,'bob')", schema, "Staff"),
            std::vector<std::string>{"`nme` is no column of `Staff` (id, name), so it reads as the number 0; the "
                                     "closest column name is name."});
  EXPECT_EQ(explain::comparisonOperandLines("LT( ,12ab)", schema, "Staff"),
            (std::vector<std::string>{"Its first operand is empty, and an empty operand reads as the number 0.",
                                      "`12ab` is no column of `Staff` (id, name), so it reads as the number 12."}));
  EXPECT_TRUE(explain::comparisonOperandLines("EQ(name,'bob')", schema, "Staff").empty());
  EXPECT_TRUE(explain::comparisonOperandLines("AND(nme,x)", schema, "Staff").empty()) << "no comparison";
}

}  // namespace
