// What the SQL translation refuses, and why; what it leaves out of a script
// and says in comments; and that relquery's own failure is thrown as a run
// throws it. Whether the scripts give relquery's results is checked by
// running them on the engines (relquery_sql_check).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/iohandler.h"
#include "program/failure.h"
#include "query/query_tree.h"
#include "sql/sql_translation.h"

namespace {

// These tests feed whole relquery inputs, the query line first and the table blocks after it,
// through reading, parsing and translation, and check one of three outcomes: a refusal with its
// reason and node, a script, or a thrown failure. Most go through one helper that keeps the
// translation together with the text of the refused node. The last part calls the stream overload
// directly, since what matters there is which bytes have gone out. Expected texts are mostly
// matched as fragments, so wording around them may change without breaking a test.
struct Translated {
  SqlTranslation translation;
  std::string nodeText;  // the query text of the node a refusal names
};

// Reading has to come before parsing, because readInput fills `query` as well as returning the
// tables. Failures are not caught here, so one thrown by reading, parsing or translating reaches
// the caller alike.
Translated translate(const std::string& inputText, SqlOptions options = {}) {
  std::istringstream input(inputText);
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(input, query);
  const QueryTree tree(query);
  Translated result{translateToSql(tree, tables, options), ""};
  // Only a refusal tied to a node has a text to fetch; otherwise nodeText stays empty.
  if (result.translation.node != QueryNode::kNone) {
    // The text is copied into a string of its own because the tree is destroyed on return, and a
    // node number means nothing without it.
    result.nodeText = std::string(tree.textOf(tree.node(result.translation.node).text));
  }
  return result;
}

struct RefusalCase {
  const char* name;
  // A std::string rather than a char pointer, since one input holds a NUL byte and is built with
  // an explicit length.
  std::string input;
  const char* reasonPart;
  const char* nodeText;
};

// In these cases relquery itself does not fail. The rows (1,2) and (2,'x') are already ordered by
// `a`, so 2 and 'x' in `b` are never compared. Likewise OR(EQ(a,1),EQ(a,'x')) is settled by its
// first operand when a is 1, yet a row with a = 2 would reach the second. In the last case T shows
// no value in the result, but its row count decides how many rows the product has, so it cannot be
// left out.
TEST(SqlTranslation, RefusesWhatReachesTheResultAndSqlCannotSay) {
  const RefusalCase cases[] = {
      {"a column of numbers and texts that reaches the result", "T\nT(a int, b int)\n1,2\n2,'x'\n",
       "column `b` of input table `T` reaches the result, but it holds both numbers and texts", "T"},
      {"a union whose column gets numbers from one side and texts from the other",
       "union(T,U)\nT(a int, b int)\n1,2\n\nU(a int, b int)\n2,'x'\n",
       "column `b` gets numbers from one operand and texts from the other", "union(T,U)"},
      {"a number compared with a text that a row could reach", "select(T,OR(EQ(a,1),EQ(a,'x')))\nT(a int)\n1\n",
       "compares a number (column `a`) with a text (the text 'x'); no row of this input reaches",
       "select(T,OR(EQ(a,1),EQ(a,'x')))"},
      {"an operand where a condition belongs, reachable", "select(T,OR(EQ(a,1),a))\nT(a int)\n1\n",
       "stands where it cannot be evaluated", "select(T,OR(EQ(a,1),a))"},
      {"a comparison of a condition, reachable", "select(T,OR(EQ(a,1),EQ(EQ(a,1),1)))\nT(a int)\n1\n",
       "stands where it cannot be evaluated", "select(T,OR(EQ(a,1),EQ(EQ(a,1),1)))"},
      {"brackets that relquery drops unseen", "union[T,T]\nT(a int)\n1\n", "drops the character after it",
       "union[T,T]"},
      {"a closing character that is not a parenthesis", "rename(T,R(b))!\nT(a int)\n1\n",
       "drops the character after it", "rename(T,R(b))!"},
      {"a renaming to the empty column name", "rename(T,R())\nT(a int)\n1\n",
       "column name `` cannot be quoted in SQL: it is empty", "rename(T,R())"},
      {"a text with a NUL byte that reaches the result", std::string("T\nT(a char)\n'a\0b'\n", 16),
       "column `a` of input table `T` reaches the result, but a text in it cannot be quoted in SQL: it holds a NUL "
       "byte",
       "T"},
      {"a text that is not UTF-8 and reaches the result", "T\nT(a char)\n'\xff'\n", "not UTF-8", "T"},
      {"a reachable literal that is not UTF-8", "select(T,EQ(a,'\xff'))\nT(a char)\n'x'\n", "not UTF-8",
       "select(T,EQ(a,'\xff'))"},
      {"a table whose rows count but none of whose columns SQL can hold",
       "project(product(T,U),b)\nT(a char)\n'\xff'\n\nU(b int)\n1\n", "SQL can hold none of its columns", "T"},
  };
  for (const RefusalCase& refusal : cases) {
    const Translated result = translate(refusal.input);
    EXPECT_FALSE(result.translation.translated()) << refusal.name;
    EXPECT_TRUE(result.translation.script.empty()) << refusal.name;
    // Only a part of the reason is compared, while the node's text below must match in full: a
    // clash between two operands has to name the whole union, not one side.
    EXPECT_NE(result.translation.reason.find(refusal.reasonPart), std::string::npos)
        << refusal.name << ": " << result.translation.reason;
    EXPECT_EQ(result.nodeText, refusal.nodeText) << refusal.name;
  }
}

struct ScriptCase {
  const char* name;
  std::string input;
  std::vector<const char*> parts;  // each must be in the script
};

// Each case sits close to a refusal but stays translatable. GT(1,+1) is false for every row, so
// the mixed comparison after it is never reached and the condition becomes 1 = 0. In the minus, y
// is 1 on the left and 3 on the right, so 'p' never meets 0. In the union, A's column is declared
// char but holds the number 1, so the empty E is cast to BIGINT. Replacement names are used inside
// the script, and the final SELECT gives the original ones back.
TEST(SqlTranslation, SaysInCommentsWhatItLeavesOutOrRenames) {
  const ScriptCase cases[] = {
      {"tables the query does not need and cannot be held, and a shadowed table",
       "T\nT(a int)\n1\n\nU(a int, b int)\n1,2\n2,'x'\n\nT(a int)\n3\n",
       {"CREATE TABLE \"T\"", "CREATE TABLE \"U\" (\"a\" BIGINT);",
        "-- Column `b` of table U is left out, since its values reach no result: it holds both numbers and texts",
        "-- Table T is left out: an earlier table has its name"}},
      {"a column of bytes that are not UTF-8 that the result never shows",
       "project(S,id)\nS(id int, c char)\n1,'ok'\n2,'\xff'\n",
       {"CREATE TABLE \"S\" (\"id\" BIGINT);", "SELECT \"id\" AS c0, CAST(NULL AS VARCHAR) AS c1 FROM \"S\""}},
      {"a comparison no row can reach", "select(T,AND(GT(1,+1),EQ(a,'x')))\nT(a int)\n1\n", {"WHERE 1 = 0"}},
      {"a minus no right row of which can equal a left one",
       "minus(S,C)\nS(y int, x char)\n1,'p'\n\nC(y int, x char)\n3,0\n",
       {"column `x` holds texts on the left and numbers on the right"}},
      {"an operand without rows cast to the other's type", "union(A,E)\nA(x char)\n1\n\nE(x char)\n",
       {"CREATE TABLE \"E\" (\"x\" VARCHAR);", "CAST(r.c0 AS BIGINT) AS c0"}},
      {"names engines cut, reserve or take as one",
       "product(sqlite_t,product(pg_am,T))\nsqlite_t(a int)\n1\n\npg_am(ctid int)\n2\n\nT(b int, B int)\n3,4\n",
       {"-- Table `sqlite_t` is called table_1 here: SQLite reserves", "-- Table `pg_am` is called table_2 here",
        "-- Column `ctid` of table table_2 is called column_1 here", "-- Column `B` of table T is called column_2 here",
        "CREATE TABLE \"T\" (\"b\" BIGINT, \"column_2\" BIGINT);", "c1 AS \"ctid\", c2 AS \"b\", c3 AS \"B\""}},
      {"a result column name longer than PostgreSQL keeps", "T\nT(" + std::string(64, 'n') + " int)\n1\n",
       {"-- PostgreSQL keeps only the first 63 bytes of the result's column name"}},
  };
  for (const ScriptCase& scriptCase : cases) {
    const Translated result = translate(scriptCase.input);
    // An assertion that ends the test, because a refused case has no script to search; the cases
    // after it are then not run.
    ASSERT_TRUE(result.translation.translated()) << scriptCase.name << ": " << result.translation.reason;
    for (const char* part : scriptCase.parts) {
      EXPECT_NE(result.translation.script.find(part), std::string::npos)
          << scriptCase.name << ": no " << part << " in\n" << result.translation.script;
    }
  }
}

TEST(SqlTranslation, QueryOnlyLeavesOutEveryInputTableAndRefusesNothingForItsData) {
  const std::string input = "project(T,a)\nT(a char, b int)\n'\xff',1\n'ok','z'\n";
  // The same input is refused with default options, since `a` reaches the result and holds a byte
  // that is not UTF-8. This shows that the option alone makes the difference below.
  EXPECT_FALSE(translate(input).translation.translated());
  const SqlTranslation translation = translate(input, SqlOptions{true}).translation;
  ASSERT_TRUE(translation.translated()) << translation.reason;
  EXPECT_EQ(translation.script.find("CREATE TABLE"), std::string::npos);
  EXPECT_EQ(translation.script.find("INSERT"), std::string::npos);
  EXPECT_NE(translation.script.find("SELECT DISTINCT c0 AS \"a\""), std::string::npos);
  // What the query part needs of the tables' names is said all the same.
  const SqlTranslation renamed = translate("pg_t\npg_t(a int)\n1\n", SqlOptions{true}).translation;
  EXPECT_NE(renamed.script.find("-- Table `pg_t` is called table_1 here"), std::string::npos) << renamed.script;
}

struct FailureCase {
  const char* name;
  const char* input;
  const char* message;
};

// The order of checks shows in pairs of cases. union(T) alone gives "Parse error", but with a
// table U holding 2 and 'x' it gives "Schema error", so input tables are examined before the
// query, even those it does not name.
TEST(SqlTranslation, ThrowsTheFailureARunOfRelqueryMeetsFirst) {
  const FailureCase cases[] = {
      {"a form without its separating comma", "union(T)\nT(a int)\n1\n", "Parse error"},
      {"the right operand fails after the left", "minus(T,project(T,b))\nT(a int)\n1\n", "Schema error"},
      {"an input table whose output order meets a number beside a text, though unnamed",
       "T\nT(a int)\n1\n\nU(b int)\n2\n'x'\n", "Schema error"},
      {"an input table failing wins over the query failing", "union(T)\nT(a int)\n1\n\nU(b int)\n2\n'x'\n",
       "Schema error"},
      {"a result whose output order meets a number beside a text", "union(T,U)\nT(a int)\n1\n\nU(a char)\n'x'\n",
       "Schema error"},
      {"a minus whose rows meet a number beside a text", "minus(S,C)\nS(x char)\n'p'\n\nC(x char)\n0\n",
       "Type error"},
  };
  for (const FailureCase& failure : cases) {
    try {
      translate(failure.input);
      ADD_FAILURE() << failure.name << ": nothing thrown";
    } catch (...) {
      // Only the message is compared, so the exception's type may change as long as failureOf
      // still maps it to the same text.
      EXPECT_EQ(failureOf(std::current_exception()).message, failure.message) << failure.name;
    }
  }
}

// The script goes out as it is made, so a refusal or a failure must be
// known before the first byte: the stream then gets nothing at all.
TEST(SqlTranslation, WritesToTheStreamOnlyAWholeScript) {
  // The inputs stop at different stages, so output sent before any one of these checks would show
  // up as a non-empty stream.
  const char* const inputs[] = {
      "T\nT(a int, b int)\n1,2\n2,'x'\n",                              // refused at the input table
      "union(T,U)\nT(a int, b int)\n1,2\n\nU(a int, b int)\n2,'x'\n",  // refused at the last step
      "rename(T,R())\nT(a int)\n1\n",                                   // refused at the result's name
      "minus(T,project(T,b))\nT(a int)\n1\n",                           // relquery fails
  };
  for (const char* inputText : inputs) {
    std::istringstream input(inputText);
    std::string query;
    const std::vector<Table> tables = IOHandler::readInput(input, query);
    std::ostringstream out;
    try {
      // This overload writes the script to `out`. Three inputs return a refusal and the fourth
      // throws, so the check on `out` stands after the catch to cover both ways out.
      const SqlTranslation translation = translateToSql(QueryTree(query), tables, out);
      EXPECT_FALSE(translation.translated()) << inputText;
    } catch (...) {
    }
    EXPECT_EQ(out.str(), "") << inputText;
  }
  std::istringstream input("project(T,b)\nT(a int, b char)\n1,'x'\n");
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(input, query);
  std::ostringstream out;
  const SqlTranslation translation = translateToSql(QueryTree(query), tables, out);
  ASSERT_TRUE(translation.translated()) << translation.reason;
  // The script went to the stream, so the returned field stays empty even on success.
  EXPECT_EQ(translation.script, "");
  // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(out.str().rfind("-- project(T,b)\n-- The input tables\n", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("INSERT INTO \"T\" (\"a\", \"b\") VALUES\n  (1, 'x');\n"), std::string::npos) << out.str();
  const std::string end = "SELECT DISTINCT c0 AS \"b\"\nFROM step0\nORDER BY 1;\n";
  // Without this guard the subtraction below would wrap around on a shorter output, and substr
  // would throw instead of the test failing with a clear message.
  ASSERT_GE(out.str().size(), end.size());
  EXPECT_EQ(out.str().substr(out.str().size() - end.size()), end) << out.str();
}

// Guards against work that recurses once per level and could exhaust the call stack.
TEST(SqlTranslation, TranslatesAQueryNestedThousandsDeep) {
  std::string query = "T";
  // Each turn adds 13 bytes, so the query line ends up 260,001 bytes long. The column keeps the
  // name `a` throughout, which makes every level valid.
  for (int level = 0; level < 20000; ++level) query = "rename(" + query + ",R(a))";
  const Translated result = translate(query + "\nT(a int)\n1\n");
  ASSERT_TRUE(result.translation.translated()) << result.translation.reason;
  // The 20,000 renamings and T make 20,001 nodes; numbered from 0, the last is 20000.
  EXPECT_NE(result.translation.script.find("step20000 AS"), std::string::npos);
}

}  // namespace
