// The one table from a thrown value to its message and name.
#include "program/failure.h"

#include <new>
#include <stdexcept>

#include "files/iohandler.h"
#include "model/dataset.h"
#include "query/expression.h"

// Rethrows the held exception so that the type of the first matching handler picks the kind and
// both texts; these are string literals, so the views outlive the exception.
Failure failureOf(const std::exception_ptr& thrown) noexcept {
  try {
    // `thrown` must hold an exception: rethrowing a null pointer is undefined behaviour.
    std::rethrow_exception(thrown);
  } catch (IOHandler::Exception) {
    return {FailureKind::IO, "I/O error", "IOEXCEPTION"};
  } catch (Schema::Exception) {
    return {FailureKind::SCHEMA, "Schema error", "SCHEMA_ERROR"};
  } catch (Table::Exception) {
    return {FailureKind::OUT_OF_RANGE, "Table: Out of Bounds", "OUT_OF_RANGE"};
  } catch (Expression::Exception) {
    return {FailureKind::PARSE, "Parse error", "PARSE_ERROR"};
  } catch (BasicType::Exception) {
    return {FailureKind::TYPE, "Type error", "INVALID_TYPES"};
  } catch (const std::bad_alloc&) {
    return {FailureKind::OUT_OF_MEMORY, "Out of memory", "OUT_OF_MEMORY"};
  } catch (const std::length_error&) {
    return {FailureKind::OUT_OF_MEMORY, "Out of memory", "OUT_OF_MEMORY"};
  } catch (...) {
    // Without this last handler, a value of any other type would leave a noexcept function and
    // call std::terminate.
    return {FailureKind::INTERNAL, "Internal error", "INTERNAL_ERROR"};
  }
}
