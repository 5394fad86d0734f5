// The allocator that asks for huge pages, linked into these tests as into the
// program: every block is usable, and large ones start on a huge page.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

TEST(HugePages, BlocksAreUsableAndLargeOnesStartOnAHugePage) {
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4096), kHugePage - 1, kHugePage,
                           kHugePage * 3 / 2, kHugePage * 4 + 1}) {
    // Called directly, the allocation function cannot be optimised away.
    void* block = ::operator new(size);
    ASSERT_NE(block, nullptr) << size << " bytes";
    if (size > 0) {
      std::memset(block, 0xab, size);
      EXPECT_EQ(static_cast<unsigned char*>(block)[size - 1], 0xab) << size << " bytes";
    }
    if (size >= kHugePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u) << size << " bytes";
    }
    ::operator delete(block);
  }
  // Array forms and sized deletes go through the same allocator.
  std::vector<std::uint64_t> large(kHugePage, 7);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data()) % kHugePage, 0u);
  EXPECT_EQ(large.back(), 7u);
}

}  // namespace
