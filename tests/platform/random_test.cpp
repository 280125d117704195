// The seedable random source.
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace engine;

// Seeding sets the whole state of the generator: eight draws after seed 42 must come again one by
// one after the second seed(42), whatever was drawn in between.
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
  // The seed is fixed, so these 20,000 draws are the same on each run. An even spread puts about
  // 20 of them in the lowest and in the highest thousandth of value().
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
  // Exactly -2, -1, 0, 1 and 2.
  EXPECT_EQ(ints.size(), 5u);
  EXPECT_TRUE(hit_low && hit_high);
  EXPECT_EQ(random::range(5, 5), 5);
  // An empty or reversed span gives its first argument.
  EXPECT_EQ(random::range(5, 2), 5);
}

TEST(Random, InclusiveIntegersAndFloatEndsAreReachedNeverPassed) {
  // "A random integer from 90 to 149" and "from 0 to 100" include both ends.
  random::seed(11);
  // Both start outside 90 to 149, so the first draw replaces them.
  int low = 1000, high = -1000;
  for (int i = 0; i < 20000; ++i) {
    int n = random::range_inclusive(90, 149);
    low = std::min(low, n);
    high = std::max(high, n);
    float f = random::range(0.1f, 0.3f);
    ASSERT_GE(f, 0.1f);
    ASSERT_LE(f, 0.3f);
  }
  EXPECT_EQ(low, 90);
  EXPECT_EQ(high, 149);
  random::seed(5);
  std::vector<int> a;
  for (int i = 0; i < 16; ++i) a.push_back(random::range_inclusive(0, 100));
  random::seed(5);
  // range(0, 101) must match range_inclusive(0, 100) draw for draw from one seed.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(random::range(0, 101), a[static_cast<std::size_t>(i)]);
  EXPECT_EQ(random::range_inclusive(4, 4), 4);
  EXPECT_EQ(random::range_inclusive(4, 1), 4);
  EXPECT_EQ(random::range(2.0f, 2.0f), 2.0f);
}
