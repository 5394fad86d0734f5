// Fetching memory ahead of use.
#pragma once

#if !defined(__GNUC__) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

// Asks the processor to start fetching what `address` points at, so that
// passes over rows in scattered order do not wait on each row in turn. Only
// a hint: it changes no result, and compilers without it ignore it.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#elif defined(_M_X64) || defined(_M_IX86)
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  (void)address;
#endif
}
