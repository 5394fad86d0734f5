// The one mapping from failures to messages and names.
#include "program/failure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/iohandler.h"
#include "model/dataset.h"
#include "query/expression.h"

namespace {

// Wraps one value of each failure type in an exception pointer, passes it to failureOf and
// compares the kind, message and name that come back. The mapping goes by the type of the thrown
// value: std::length_error shares the out-of-memory result with std::bad_alloc, while a
// std::runtime_error and a bare int both end as the internal error.
TEST(FailureOf, EveryKindHasItsMessageAndName) {
  struct Case {
    // An exception_ptr lets values of unrelated types, even an int, share one table without a
    // throw in the test.
    std::exception_ptr thrown;
    FailureKind kind;
    std::string message;
    std::string name;
  };
  const std::vector<Case> cases = {
      {std::make_exception_ptr(IOHandler::IOEXCEPTION), FailureKind::IO, "I/O error", "IOEXCEPTION"},
      {std::make_exception_ptr(Schema::SCHEMA_ERROR), FailureKind::SCHEMA, "Schema error", "SCHEMA_ERROR"},
      {std::make_exception_ptr(Table::OUT_OF_RANGE), FailureKind::OUT_OF_RANGE, "Table: Out of Bounds",
       "OUT_OF_RANGE"},
      {std::make_exception_ptr(Expression::PARSE_ERROR), FailureKind::PARSE, "Parse error", "PARSE_ERROR"},
      {std::make_exception_ptr(BasicType::INVALID_TYPES), FailureKind::TYPE, "Type error", "INVALID_TYPES"},
      {std::make_exception_ptr(std::bad_alloc()), FailureKind::OUT_OF_MEMORY, "Out of memory", "OUT_OF_MEMORY"},
      {std::make_exception_ptr(std::length_error("vector")), FailureKind::OUT_OF_MEMORY, "Out of memory",
       "OUT_OF_MEMORY"},
      {std::make_exception_ptr(std::runtime_error("other")), FailureKind::INTERNAL, "Internal error",
       "INTERNAL_ERROR"},
      {std::make_exception_ptr(42), FailureKind::INTERNAL, "Internal error", "INTERNAL_ERROR"},
  };
  for (const Case& test : cases) {
    const Failure failure = failureOf(test.thrown);
    // Two pairs of rows share a name, so this label alone doesn't tell bad_alloc from
    // length_error.
    EXPECT_EQ(failure.kind, test.kind) << test.name;
    EXPECT_EQ(failure.message, test.message) << test.name;
    EXPECT_EQ(failure.name, test.name) << test.name;
  }
}

}  // namespace
