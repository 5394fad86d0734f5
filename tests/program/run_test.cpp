// One whole run: the query, the input tables, the result, the final line end.
#include "program/run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "query/expression.h"
#include "test_support.h"

namespace {

using namespace testSupport;

// Reads a complete input text with IOHandler::readInput, which fills in the query and returns the
// tables, then passes both to writeRun and compares the entire output. The tables here list their
// rows unsorted and end without a newline, so each test can add its own ending.
const std::string kEmpDept =
    "Emp(id int, name char)\n2,'bo'\n1,'al'\n\nDept(dno int, dname char)\n10,'sales'";

TEST(WriteRun, QueryInputTablesResultAndFinalLineEnd) {
  const std::string expected =
      "project(Emp,name)\n\n"
      "Emp(id int, name char)\n1,'al'\n2,'bo'\n\n"
      "Dept(dno int, dname char)\n10,'sales'\n\n"
      "(name char)\n'al'\n'bo'\n\n\n";
  // The same input without a final newline, with one, and with CRLF line ends; all must give
  // identical output, with rows 2,1 written as 1,2.
  const std::vector<std::string> inputs = {
      "project(Emp,name)\n" + kEmpDept,
      "project(Emp,name)\n" + kEmpDept + "\n",
      "project(Emp,name)\r\nEmp(id int, name char)\r\n2,'bo'\r\n1,'al'\r\n\r\nDept(dno int, dname char)\r\n"
      "10,'sales'\r\n",
  };
  for (const std::string& input : inputs) {
    std::istringstream is(input);
    std::string query;
    const std::vector<Table> tables = IOHandler::readInput(is, query);
    std::ostringstream os;
    writeRun(query, tables, os);
    EXPECT_EQ(os.str(), expected) << "input:\n" << input;
  }
}

// union(Emp) lacks its second argument, which shows only after the query and both tables are
// written.
TEST(WriteRun, FailureLeavesWhatWasWrittenBefore) {
  std::istringstream is("union(Emp)\n" + kEmpDept + "\n");
  std::string query;
  const std::vector<Table> tables = IOHandler::readInput(is, query);
  std::ostringstream os;
  EXPECT_THROW(writeRun(query, tables, os), Expression::Exception);
  EXPECT_EQ(os.str(),
            "union(Emp)\n\n"
            "Emp(id int, name char)\n1,'al'\n2,'bo'\n\n"
            "Dept(dno int, dname char)\n10,'sales'\n\n");
}

}  // namespace
