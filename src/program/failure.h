// What a failure is called: the one mapping from a thrown value to the
// message the program prints and the name tests and tools report.
#pragma once

#include <exception>
#include <string_view>

// Every kind of failure a run can end with.
enum class FailureKind { IO, SCHEMA, OUT_OF_RANGE, PARSE, TYPE, OUT_OF_MEMORY, INTERNAL };

struct Failure {
  FailureKind kind;
  // The line the program prints on standard error: "Schema error".
  std::string_view message;
  // The thrown value's name: "SCHEMA_ERROR" (OUT_OF_MEMORY and
  // INTERNAL_ERROR for the two kinds that are not enumeration values).
  std::string_view name;
};

// The failure `thrown` holds. Exhausted memory (std::bad_alloc, and
// std::length_error from a size beyond any container) is OUT_OF_MEMORY;
// anything else that no part of relquery throws is INTERNAL. Never throws.
Failure failureOf(const std::exception_ptr& thrown) noexcept;
