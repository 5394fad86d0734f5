// Marks a small function on a hot path to be inlined wherever it is called.
// Compilers inline such functions on their own natively; compiled to
// WebAssembly, the row comparison stayed a call, and sorting and hashing
// rows ran measurably slower for it.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define RELQUERY_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define RELQUERY_ALWAYS_INLINE __forceinline
#else
#define RELQUERY_ALWAYS_INLINE inline
#endif
