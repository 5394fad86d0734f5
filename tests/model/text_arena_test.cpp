// The arena of long texts.
#include "model/text_arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextArena, KeepsTextsOfEverySizeIntactAndInPlace) {
  // Sizes around the first chunks' room, the largest chunk and the cutoff
  // for an allocation of its own, each read back after all were added.
  TextArena arena;
  std::vector<std::string> originals;
  std::vector<TextArena::Ref> refs;
  std::vector<const char*> places;
  for (std::size_t size : {0u, 1u, 8u, 9u, 65535u, 65536u, 65537u, 200u, 4096u, 70000u, 1u << 20, (1u << 20) + 1,
                           (16u << 20) + 5, 3u, 5u << 20, 5u << 20, 5u << 20, 5u << 20}) {
    std::string bytes(size, '\0');
    for (std::size_t position = 0; position < size; ++position) bytes[position] = static_cast<char>(position * 7 + size);
    originals.push_back(bytes);
    refs.push_back(arena.add(originals.back()));
    places.push_back(arena.text(refs.back()).data());
  }
  for (std::size_t index = 0; index < refs.size(); ++index) {
    EXPECT_EQ(arena.text(refs[index]), originals[index]) << "text of " << originals[index].size() << " bytes";
    EXPECT_EQ(arena.text(refs[index]).data(), places[index]) << "bytes never move";
  }
}

}  // namespace
