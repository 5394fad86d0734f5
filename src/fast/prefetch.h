// Fetching memory ahead of use.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Whether prefetch() does nothing: WebAssembly has no such instruction.
// Passes over scattered rows then read a batch of rows ahead at once instead
// (fetchNow), so that their waits on memory overlap.
#if defined(__wasm__)
constexpr bool kFetchInBatches = true;
#else
constexpr bool kFetchInBatches = false;
#endif

// Reads the byte at `address` and drops it: the memory is on its way once
// this returns, while the processor goes on. `address` must be readable.
inline void fetchNow(const void* address) { static_cast<void>(*static_cast<const volatile char*>(address)); }

// The same for the memory `bytes` past `address`, which may lie beyond the
// end of its array: the address is only computed, never used to read.
inline void prefetchAhead(const void* address, std::size_t bytes) {
  prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(address) + bytes));
}
