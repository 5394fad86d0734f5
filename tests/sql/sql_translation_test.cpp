// What the SQL translation refuses, and why; and that a failing input is
// reported as relquery's failure, at the node where relquery fails. What it
// translates is checked by running the scripts (relquery_sql_check).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/iohandler.h"
#include "program/failure.h"
#include "query/query_tree.h"
#include "sql/sql_translation.h"

namespace {

struct Translated {
  SqlTranslation translation;
  std::string nodeText;  // the query text of the node the outcome names
};

Translated translate(const std::string& inputText) {
  std::istringstream input(inputText);
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(input, query);
  const QueryTree tree(query);
  Translated result{translateToSql(tree, tables), ""};
  if (result.translation.node != QueryNode::kNone) {
    result.nodeText = std::string(tree.textOf(tree.node(result.translation.node).text));
  }
  return result;
}

struct RefusalCase {
  const char* name;
  std::string input;
  const char* reasonPart;
  const char* nodeText;
};

TEST(SqlTranslation, RefusesWhatSqlCannotSay) {
  const RefusalCase cases[] = {
      {"a column of numbers and texts in a table the query names",
       "T\nT(a int, b int)\n1,2\n2,'x'\n", "column `b` holds both numbers and texts", "T"},
      {"a step whose column gets numbers from one side and texts from the other",
       "union(T,U)\nT(a int, b int)\n1,2\n\nU(a int, b int)\n2,'x'\n", "column `b` of this step holds both",
       "union(T,U)"},
      {"a number compared with a text, on rows where relquery never reaches it",
       "select(T,OR(EQ(a,1),EQ(a,'x')))\nT(a int)\n1\n", "compares a number (column `a`) with a text",
       "select(T,OR(EQ(a,1),EQ(a,'x')))"},
      {"an operand where a condition belongs, never reached",
       "select(T,OR(EQ(a,1),a))\nT(a int)\n1\n", "stands where it cannot be evaluated", "select(T,OR(EQ(a,1),a))"},
      {"a comparison of a condition, never reached",
       "select(T,OR(EQ(a,1),EQ(EQ(a,1),1)))\nT(a int)\n1\n", "stands where it cannot be evaluated",
       "select(T,OR(EQ(a,1),EQ(EQ(a,1),1)))"},
      {"brackets that relquery drops unseen", "union[T,T]\nT(a int)\n1\n", "drops the character after it",
       "union[T,T]"},
      {"a closing character that is not a parenthesis", "rename(T,R(b))!\nT(a int)\n1\n",
       "drops the character after it", "rename(T,R(b))!"},
      {"a table with the empty name", "\n(a int)\n1\n", "its name cannot be quoted in SQL: it is empty", ""},
      {"a renaming to the empty column name", "rename(T,R())\nT(a int)\n1\n",
       "column name `` cannot be quoted in SQL: it is empty", "rename(T,R())"},
      {"a text with a NUL byte", std::string("T\nT(a char)\n'a\0b'\n", 16), "it holds a NUL byte", "T"},
      {"a text that is not UTF-8", "T\nT(a char)\n'\xff'\n", "not UTF-8", "T"},
      {"a literal that is not UTF-8", "select(T,EQ(a,'\xff'))\nT(a char)\n'x'\n", "not UTF-8",
       "select(T,EQ(a,'\xff'))"},
      {"two tables whose names differ only in case", "t\nT(a int)\n1\n\nt(a int)\n2\n",
       "does not tell its name from that of table `T`", "t"},
      {"two columns whose names differ only in case", "T\nT(a int, A int)\n1,2\n",
       "does not tell its columns `a` and `A` apart", "T"},
  };
  for (const RefusalCase& refusal : cases) {
    const Translated result = translate(refusal.input);
    EXPECT_FALSE(result.translation.translated()) << refusal.name;
    EXPECT_FALSE(result.translation.failure) << refusal.name;
    EXPECT_TRUE(result.translation.script.empty()) << refusal.name;
    EXPECT_NE(result.translation.reason.find(refusal.reasonPart), std::string::npos)
        << refusal.name << ": " << result.translation.reason;
    EXPECT_EQ(result.nodeText, refusal.nodeText) << refusal.name;
  }
}

TEST(SqlTranslation, LeavesOutInputTablesTheQueryDoesNotNeed) {
  const Translated result = translate("T\nT(a int)\n1\n\nU(a int, b int)\n1,2\n2,'x'\n\nT(a int)\n3\n");
  ASSERT_TRUE(result.translation.translated()) << result.translation.reason;
  const std::string& script = result.translation.script;
  EXPECT_NE(script.find("CREATE TABLE \"T\""), std::string::npos);
  EXPECT_EQ(script.find("CREATE TABLE \"U\""), std::string::npos);
  EXPECT_NE(script.find("-- Table U is left out: its column `b` holds both numbers and texts"), std::string::npos);
  EXPECT_NE(script.find("-- Table T is left out: an earlier table has its name"), std::string::npos);
}

TEST(SqlTranslation, QueryOnlyLeavesOutEveryInputTable) {
  std::istringstream input("project(T,a)\nT(a int)\n1\n");
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(input, query);
  const SqlTranslation translation = translateToSql(QueryTree(query), tables, SqlOptions{true});
  ASSERT_TRUE(translation.translated());
  EXPECT_EQ(translation.script.find("CREATE TABLE"), std::string::npos);
  EXPECT_EQ(translation.script.find("INSERT"), std::string::npos);
  EXPECT_NE(translation.script.find("SELECT DISTINCT c0 AS \"a\""), std::string::npos);
}

struct FailureCase {
  const char* name;
  const char* input;
  const char* message;
  const char* nodeText;  // empty: writing an input table fails
};

TEST(SqlTranslation, ReportsRelqueryFailuresWhereRelqueryRaisesThem) {
  const FailureCase cases[] = {
      {"a form without its separating comma", "union(T)\nT(a int)\n1\n", "Parse error", "union(T)"},
      {"the right operand fails after the left", "minus(T,project(T,b))\nT(a int)\n1\n", "Schema error",
       "project(T,b)"},
      {"an input table whose output order meets a number beside a text, though unnamed",
       "T\nT(a int)\n1\n\nU(b int)\n2\n'x'\n", "Schema error", ""},
      {"an input table failing wins over the query failing", "union(T)\nT(a int)\n1\n\nU(b int)\n2\n'x'\n",
       "Schema error", ""},
      {"a result whose output order meets a number beside a text",
       "union(T,U)\nT(a int)\n1\n\nU(a char)\n'x'\n", "Schema error", "union(T,U)"},
  };
  for (const FailureCase& failure : cases) {
    const Translated result = translate(failure.input);
    ASSERT_TRUE(result.translation.failure) << failure.name;
    EXPECT_EQ(failureOf(result.translation.failure).message, failure.message) << failure.name;
    EXPECT_EQ(result.nodeText, failure.nodeText) << failure.name;
    EXPECT_TRUE(result.translation.script.empty()) << failure.name;
  }
}

TEST(SqlTranslation, TranslatesAQueryNestedThousandsDeep) {
  std::string query = "T";
  for (int level = 0; level < 20000; ++level) query = "rename(" + query + ",R(a))";
  const Translated result = translate(query + "\nT(a int)\n1\n");
  ASSERT_TRUE(result.translation.translated()) << result.translation.reason;
  EXPECT_NE(result.translation.script.find("step20000 AS"), std::string::npos);
}

}  // namespace
