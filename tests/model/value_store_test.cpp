// The storage of cells and texts.
#include "model/value_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ValueStoreText, KeepsTextsOfEverySizeIntact) {
  // Sizes around the first chunks' room and around the cutoff for a chunk of
  // its own, each read back after all of them were made.
  ValueStore store;
  std::vector<std::string> originals;
  std::vector<BasicType> cells;
  for (std::size_t size : {0u, 1u, 8u, 9u, 63u, 64u, 65u, 200u, 4096u, 70000u, 1u << 20, (1u << 20) + 1, 3u}) {
    std::string bytes(size, '\0');
    for (std::size_t position = 0; position < size; ++position) bytes[position] = static_cast<char>(position * 7 + size);
    originals.push_back(bytes);
    cells.push_back(store.text(originals.back()));
  }
  for (std::size_t index = 0; index < cells.size(); ++index) {
    EXPECT_EQ(cells[index].getText(), originals[index]) << "text of " << originals[index].size() << " bytes";
  }
}

}  // namespace
