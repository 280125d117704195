// Pillar generators: where the pillars stand follows the seeded random source drawn in the order
// r, x, y, s per step; the threshold and the length decide how many steps get one.
#include "track/pillar_generator.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/random.hpp"
#include "track/obstacle_fixture.hpp"

using namespace obstacle_test;
using engine::Vec3;
using Ravelio::PillarGenerator;

namespace {

using Pillars = ObstacleFixture;

// The lookup is dereferenced unchecked, so pass only objects that carry the component, such as
// copies of the pillars template.
PillarGenerator& generator_of(engine::Object& o) { return *o.get_component<PillarGenerator>(); }

TEST_F(Pillars, EachStepDrawsRThenXYAndSFromTheSeededSource) {
  engine::Object& g = place(Ravelio::Content::kPillarsPath, {-9, 0, 0});
  // x is the half-width of the scatter and z the number of steps. The expected values below do not
  // use y, so a generator that let the 99 into a position would fail.
  generator_of(g).bounds = {2.5f, 99, 12};
  generator_of(g).treshold = 0.4f;

  // What the draws must give, worked out on the same seed.
  struct Expected {
    Vec3 position;
    float s;
  };
  engine::random::seed(77);
  std::vector<Expected> expected;
  for (int z = 0; z < 12; ++z) {
    // A skipped step costs a single draw. Drawing x, y and s before this check would shift the
    // numbers of each later step.
    if (!(engine::random::value() > 0.4f)) continue;
    const float x = engine::random::range(-2.5f, 2.5f);
    const float y = engine::random::value() * -5;
    const float s = engine::random::range(3.0f, 4.0f);
    expected.push_back({{x, y, static_cast<float>(z)}, s});
  }
  // One draw past the loop marks how far the source has advanced; the same draw after the
  // generator's run must match it.
  const std::uint32_t next = engine::random::next_u32();
  ASSERT_GT(expected.size(), 2u);
  ASSERT_LT(expected.size(), 12u);  // the seed skips some steps

  // Rewinds the source to where the expectation started. A draw between here and the tick would
  // shift every pillar.
  engine::random::seed(77);
  e.tick(kFrame);
  EXPECT_EQ(engine::random::next_u32(), next);  // no draw more, none less
  ASSERT_EQ(g.child_count(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const engine::Object& p = g.child(i);
    EXPECT_EQ(p.name(), "Pillar(Clone)");
    EXPECT_EQ(p.local_position(), expected[i].position);
    EXPECT_EQ(p.local_rotation(), engine::Quat::identity());
    EXPECT_EQ(p.local_scale(), (Vec3{expected[i].s, 1, expected[i].s}));
    EXPECT_GE(p.local_position().y, -5);
    EXPECT_LE(p.local_position().y, 0);
  }
}

TEST_F(Pillars, TheLengthAndTheThresholdDecideHowManyStepsGetAPillar) {
  struct Case {
    float length;
    float treshold;
    std::size_t pillars;
  };
  // Steps run while z < length, so 2.5 and 3 both give z = 0, 1, 2. A threshold below 0 lets even
  // a draw of 0 through, and one of 1 or 2 stops all 40 steps.
  for (Case c : {Case{0, -1, 0}, Case{-3, -1, 0}, Case{2.5f, -1, 3}, Case{3, -0.01f, 3}, Case{40, 1, 0},
                 Case{40, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", treshold " << c.treshold);
    engine::Object& g = place(Ravelio::Content::kPillarsPath);
    generator_of(g).bounds = {1, 0, c.length};
    generator_of(g).treshold = c.treshold;
    e.tick(kFrame);
    ASSERT_EQ(g.child_count(), c.pillars);
    for (std::size_t i = 0; i < g.child_count(); ++i) EXPECT_EQ(g.child(i).local_position().z, float(i));
  }
}

TEST_F(Pillars, TheAuthoredGeneratorScattersAboutHalfItsStepsAndAMissingPillarIsReported) {
  engine::Object& g = place(Ravelio::Content::kPillarsPath);
  EXPECT_EQ(generator_of(g).treshold, 0.5f);
  const float length = generator_of(g).bounds.z;
  engine::Object& broken = place(Ravelio::Content::kPillarsPath);
  broken.set_name("Pillars West");
  // Cleared before the first tick, because that is when the generator does its work.
  generator_of(broken).Pillar.reset();
  e.tick(kFrame);

  EXPECT_GT(float(g.child_count()), length * 0.3f);
  EXPECT_LT(float(g.child_count()), length * 0.7f);
  EXPECT_EQ(broken.child_count(), 0u);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "PillarGenerator on 'Pillars West': Pillar is not set"));
}

}  // namespace
