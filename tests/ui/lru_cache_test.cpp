#include <gtest/gtest.h>

#include <string>

#include "ui/lru_cache.hpp"

namespace {

// Values weigh their length in bytes.
ui::LruCache<int, std::string> weighed(std::size_t capacity, std::size_t byte_limit) {
  return {capacity, byte_limit, [](const std::string& s) { return s.size(); }};
}

}  // namespace

TEST(LruCache, DropsTheLeastRecentlyUsedPastTheEntryLimit) {
  ui::LruCache<int, std::string> cache(2);
  cache.put(1, "a");
  cache.put(2, "b");
  ASSERT_NE(cache.find(1), nullptr);  // 2 is now the oldest
  cache.put(3, "c");
  EXPECT_EQ(cache.find(2), nullptr);
  EXPECT_EQ(*cache.find(1), "a");
  EXPECT_EQ(*cache.find(3), "c");
}

TEST(LruCache, KeepsTheEntriesWithinTheByteBudget) {
  auto cache = weighed(100, 10);
  cache.put(1, "aaaa");
  cache.put(2, "bbbb");
  ASSERT_NE(cache.find(1), nullptr);
  cache.put(3, "cccc");  // 12 bytes: the oldest, 2, goes
  EXPECT_EQ(cache.find(2), nullptr);
  EXPECT_NE(cache.find(1), nullptr);
  EXPECT_EQ(cache.bytes(), 8u);

  // A new weight for a key counts instead of the old one.
  cache.put(3, "c");
  EXPECT_EQ(cache.bytes(), 5u);
  EXPECT_EQ(cache.size(), 2u);
}

TEST(LruCache, KeepsTheNewestEntryEvenOverTheBudget) {
  auto cache = weighed(100, 10);
  cache.put(1, "aaaa");
  const std::string& big = cache.put(2, std::string(50, 'x'));
  EXPECT_EQ(big.size(), 50u);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find(1), nullptr);
  EXPECT_EQ(cache.bytes(), 50u);

  cache.clear();
  EXPECT_EQ(cache.bytes(), 0u);
  EXPECT_EQ(cache.find(2), nullptr);
}
