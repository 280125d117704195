// Obstacles: the four motions with their timings, loops and eases, the thorn block standing still,
// a missing part, and the shape of the authored templates that the hand's contacts rely on.
#include "track/obstacle_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics.hpp"
#include "track/obstacle_fixture.hpp"

using namespace obstacle_test;
using engine::Vec3;
using Ravelio::ObstacleController;
using Ravelio::ObstacleType;

namespace {

// The tweens' default ease at the middle of a pass.
const float kHalfway = engine::ease_value(engine::kDefaultEase, 0.5f);

/// The angle `a` (degrees) as seen in [0, 360).
float wrapped(float a) {
  float w = std::fmod(a, 360.0f);
  return w < 0 ? w + 360 : w;
}

/// Difference of two angles, ignoring whole turns.
float angle_gap(float a, float b) {
  float d = std::fabs(wrapped(a) - wrapped(b));
  return std::fmin(d, 360 - d);
}

using Obstacles = ObstacleFixture;

TEST_F(Obstacles, TheCylinderAndTheSawTurnAFullTurnEveryTwoSecondsForEver) {
  struct Case {
    const char* path;
    int axis;    // the local Euler angle that turns
    float turn;  // degrees of one pass
  };
  for (const Case c : {Case{Ravelio::Content::kCylinderObstaclePath, 1, 360},
                       Case{Ravelio::Content::kSawObstaclePath, 2, -360}}) {
    SCOPED_TRACE(c.path);
    engine::Object& obstacle = place(c.path, {0, 0, 5});
    auto& controller = *obstacle.get_component<ObstacleController>();
    engine::Object& part = obstacle.child(0);
    const Vec3 at = part.local_position();

    run(1);  // half a pass: the default ease has covered kHalfway of the turn
    EXPECT_LT(angle_gap(part.local_euler_angles()[c.axis], c.turn * kHalfway), 0.05f);
    run(1);  // a whole turn ends where it began
    EXPECT_LT(angle_gap(part.local_euler_angles()[c.axis], 0), 0.05f);
    run(0.5f);  // the next pass starts again from the beginning, eased the same way
    EXPECT_LT(angle_gap(part.local_euler_angles()[c.axis],
                        c.turn * engine::ease_value(engine::kDefaultEase, 0.25f)),
              0.05f);
    for (int other = 0; other < 3; ++other) {
      if (other != c.axis) {
        EXPECT_LT(angle_gap(part.local_euler_angles()[other], 0), 0.05f);
      }
    }
    EXPECT_EQ(part.local_position(), at);  // turning only
    EXPECT_EQ(controller.obstacleHit, 0);
    e.destroy(obstacle);
  }
  run(2 * kFrame);
  EXPECT_EQ(tweens().count(), 0);  // the motions end with their obstacles
}

TEST_F(Obstacles, TheSlidingSawStartsAtItsMarkAndSlidesBetweenMinusOneAndOneWhileSpinning) {
  engine::Object& obstacle = place(Ravelio::Content::kSawLineObstaclePath, {1, 0, 0});
  engine::Object& saw = *obstacle.get_component<ObstacleController>()->sawTR;
  saw.set_local_position({0.7f, 3, 2});  // wherever it was authored, the set-up puts it at its mark

  struct Sample {
    float at;  // seconds since the start
    float x;   // expected local x
  };
  float now = 0;
  for (Sample s : {Sample{1.5f, -1 + 2 * kHalfway}, Sample{3, 1}, Sample{4.5f, -1 + 2 * kHalfway},
                   Sample{6, -1}, Sample{9, 1}}) {
    run(s.at - now);
    now = s.at;
    SCOPED_TRACE(now);
    EXPECT_NEAR(saw.local_position().x, s.x, 1e-4f);
    EXPECT_FLOAT_EQ(saw.local_position().y, -0.31f);
    EXPECT_FLOAT_EQ(saw.local_position().z, 0);
  }
  // Spinning meanwhile on the saw's two-second turn: at 9 s it is half way through a turn.
  EXPECT_LT(angle_gap(saw.local_euler_angles().z, -360 * kHalfway), 0.05f);
}

TEST_F(Obstacles, AThornBlockAndAnUnknownTypeStandStill) {
  engine::Object& thorns = place(Ravelio::Content::kThornObstaclePath, {0, 0, 3});
  engine::Object& odd = place(Ravelio::Content::kCylinderObstaclePath, {0, 0, 6});
  odd.get_component<ObstacleController>()->Data.Type = static_cast<ObstacleType>(7);
  const auto thorn_part = thorns.child(0).local_position();
  run(2.5f);
  EXPECT_EQ(tweens().count(), 0);
  EXPECT_EQ(thorns.child(0).local_position(), thorn_part);
  EXPECT_EQ(thorns.child(0).local_rotation(), engine::Quat::identity());
  EXPECT_EQ(odd.child(0).local_rotation(), engine::Quat::identity());
  EXPECT_EQ(log.count(engine::log::Level::Error), 0u);
}

TEST_F(Obstacles, AMissingPartEndsTheSetUpWithAnErrorNamingTheField) {
  engine::Object& saw = place(Ravelio::Content::kSawObstaclePath);
  saw.set_name("Saw 3");
  saw.get_component<ObstacleController>()->sawTR.reset();
  run(0.5f);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "ObstacleController on 'Saw 3': sawTR is not set"));
  EXPECT_EQ(tweens().count(), 0);
}

TEST_F(Obstacles, EachTemplateTouchesTheHandThroughATaggedTriggerDirectlyUnderItsController) {
  for (const char* path : {Ravelio::Content::kCylinderObstaclePath, Ravelio::Content::kSawObstaclePath,
                           Ravelio::Content::kSawLineObstaclePath, Ravelio::Content::kThornObstaclePath}) {
    SCOPED_TRACE(path);
    engine::Object& obstacle = place(path);
    auto volumes = obstacle.get_components_in_children<engine::Collider>(true);
    ASSERT_EQ(volumes.size(), 1u);
    engine::Object& touched = volumes[0]->object();
    EXPECT_TRUE(touched.compare_tag("Obstacle"));
    EXPECT_TRUE(volumes[0]->is_trigger());
    ASSERT_NE(touched.parent(), nullptr);
    EXPECT_NE(touched.parent()->get_component<ObstacleController>(), nullptr);
    EXPECT_EQ(&touched, &obstacle.child(0));  // the part a level file's child placement moves
  }
}

}  // namespace
