// Fetching memory ahead of use.
#pragma once

// Asks the processor to start fetching what `address` points at, so that
// passes over rows in scattered order do not wait on each row in turn. Only
// a hint: it changes no result, and compilers without it ignore it.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}
