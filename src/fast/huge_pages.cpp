// Large blocks (the cells of a big table, its row list, the sort keys) are
// asked to live on huge pages where the system offers them: a million-row
// table otherwise spends a good part of its time in page faults.
//
// This replaces the global operator new of the program, so the build links it
// into the Linux program only, and never into sanitized builds, whose own
// allocator checks more than this one.
#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

#if defined(__GLIBC__)
// Blocks from a quarter of a megabyte up are mapped on their own and given
// back to the system when freed. By default the C library would raise that
// bound after each such block and keep later ones on its heap, where freed
// memory stays with the process: a query whose steps make and drop large
// tables would then hold the sum of them rather than the most it uses at once.
[[maybe_unused]] const bool kLargeBlocksGoBack = mallopt(M_MMAP_THRESHOLD, 256 << 10) == 1;
#endif

void* allocate(std::size_t size) {
  if (size >= kHugePage) {
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
