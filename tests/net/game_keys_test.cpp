/*
 * Checks the loader and lookup of the game key table, first with the built-in table and then with
 * a key file. Each later load reuses the same table object, so the failing sizes also show that a
 * refused file leaves the earlier content in place.
 */
#include "net/game_keys.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/temp_dir.h"

namespace {

TEST(GameKeys, BuiltInTableAndFileTable) {
  nbx::GameKeyTable t{};
  ASSERT_TRUE(nbx::LoadGameKeyTable("", t));
  EXPECT_EQ(t, nbx::DefaultGameKeyTable());
  EXPECT_EQ(nbx::GameKey(t, 2), t.data() + 256);
  // Index 9 falls back to the start of the table, while index 2 lies 256 bytes in.
  EXPECT_EQ(nbx::GameKey(t, 9), t.data());

  const qdzvtest::TempDir scratch("nbx_game_keys");
  const std::string path = scratch.File("game_keys_512.bin");
  std::string bytes(512, '\x07');
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_TRUE(nbx::LoadGameKeyTable(path, t));
  EXPECT_EQ(nbx::GameKey(t, 2)[0], 7);

  nbx::GameKeyTable kept = t;
  for (size_t size : {0u, 511u, 513u}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, '\x01');
    std::string error;
    EXPECT_FALSE(nbx::LoadGameKeyTable(path, t, &error)) << size;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(t, kept);  // untouched
  }
  EXPECT_FALSE(nbx::LoadGameKeyTable(scratch.File("no_such_keys.bin"), t));
}

}  // namespace
