#include <gtest/gtest.h>

#include <map>

#include "engine/core/res_key.h"

namespace {

using engine::ResKey;

struct KeyCase {
  const char* name;
  ResKey key;
};

// Pack indexes hold these exact words, so any drift in the hashes breaks every pack.
TEST(ResKey, HashesMatchThePackIndexWords) {
  const KeyCase cases[] = {
      {"", {0u, 1315423911u, 0u}},
      {"abc", {822160044u, 446371745u, 96354u}},
      // A byte above 0x7F enters RS and JS sign-extended, Hash31 unsigned.
      {"\xB0", {2147483568u, 787808414u, 176u}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResKey key;
    EXPECT_EQ(engine::MakeResKey(&key, c.name), &key);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(static_cast<uint32_t>(engine::RSHash(c.name)), c.key.rs);
    EXPECT_EQ(static_cast<uint32_t>(engine::JSHash(c.name)), c.key.js);
    EXPECT_EQ(engine::Hash31(c.name), c.key.h31);
  }
}

TEST(ResKey, NamesAreHashedByteForByte) {
  // No case folding and no separator mapping: each variant is a different resource.
  EXPECT_NE(engine::MakeResKey("a.png"), engine::MakeResKey("A.png"));
  EXPECT_NE(engine::MakeResKey("a\\b"), engine::MakeResKey("a/b"));
  EXPECT_GE(engine::RSHash("\xC5\xC6\xB1\xB3\xBE\xB0"), 0);
  EXPECT_GE(engine::JSHash("\xC5\xC6\xB1\xB3\xBE\xB0"), 0);
}

TEST(ResKey, OrderComparesWordsInTurnUnsigned) {
  const ResKey a{1, 5, 5};
  EXPECT_FALSE(engine::ResKeyLess(a, a));
  EXPECT_TRUE(engine::ResKeyLess({1, 5, 5}, {2, 0, 0}));  // first word decides
  EXPECT_FALSE(engine::ResKeyLess({2, 0, 0}, {1, 9, 9}));
  EXPECT_TRUE(engine::ResKeyLess({1, 4, 9}, {1, 5, 0}));            // then the second
  EXPECT_TRUE(engine::ResKeyLess({1, 5, 4}, {1, 5, 5}));            // then the third
  EXPECT_TRUE(engine::ResKeyLess({1, 5, 5}, {0x80000000u, 0, 0}));  // unsigned

  std::map<ResKey, int, engine::ResKeyOrder> index;
  index[engine::MakeResKey("x.imge")] = 1;
  index[engine::MakeResKey("x.imge")] = 2;
  index[engine::MakeResKey("y.imge")] = 3;
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index[engine::MakeResKey("x.imge")], 2);
}

}  // namespace
