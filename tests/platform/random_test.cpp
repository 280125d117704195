// The seedable random source.
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

TEST(Random, SameSeedSameSequence) {
  random::seed(42);
  std::vector<std::uint32_t> a;
  for (int i = 0; i < 8; ++i) a.push_back(random::next_u32());
  random::seed(42);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(random::next_u32(), a[static_cast<std::size_t>(i)]);
  random::seed(43);
  EXPECT_NE(random::next_u32(), a[0]);
}

TEST(Random, RangesAndSphere) {
  random::seed(7);
  std::set<int> ints;
  bool hit_low = false, hit_high = false;
  for (int i = 0; i < 20000; ++i) {
    int n = random::range(-2, 3);  // half-open: -2..2
    ASSERT_GE(n, -2);
    ASSERT_LT(n, 3);
    ints.insert(n);
    float f = random::range(1.0f, 2.0f);  // inclusive
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
    float v = random::value();
    hit_low |= v < 0.001f;
    hit_high |= v > 0.999f;
    ASSERT_LE(random::inside_unit_sphere().length(), 1.0f + 1e-6f);
  }
  EXPECT_EQ(ints.size(), 5u);
  EXPECT_TRUE(hit_low && hit_high);
  EXPECT_EQ(random::range(5, 5), 5);
  EXPECT_EQ(random::range(5, 2), 5);
}
