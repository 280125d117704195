// The toolkit's movement helpers, driven frame by frame on a real engine.
#include "extensions/tween.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"

using engine::Ref;
using engine::Vec3;
using Ravelio::Extentions::Tween;

namespace {

void expect_near(Vec3 actual, Vec3 expected, float eps = 1e-3f) {
  EXPECT_TRUE(engine::near(actual, expected, eps))
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
      << expected.y << ", " << expected.z << ")";
}

// Owns the routines (as a game component would).
class Host : public engine::Component {
  ENGINE_COMPONENT(Host)
};

// Calls Follow once per frame, as its users do.
class Follower : public engine::Component {
  ENGINE_COMPONENT(Follower)
 public:
  Ref<engine::Object> target;
  float speed = 10;
  bool lookAt = false;
  void on_update() override { Tween::Follow(object(), *target, speed, lookAt); }
  void visit_refs(engine::RefVisitor& v) override { v.all(target); }
};

struct LinearTweenTest : ::testing::Test {
  engine::Engine e;
  engine::Object& oldParent = e.create_object("old parent");
  engine::Object& self = oldParent.create_child("self");
  engine::Object& target = e.create_object("target");
  Host& host = e.create_object("host").add_component<Host>();

  void SetUp() override {
    oldParent.set_position({4, 0, 0});
    self.set_position({10, 0, 0});
    target.set_position({0, 0, 20});
    e.tick(0.25f);  // the frame time the routine reads from its start on
  }
};

// Timer 0, 0.25, 0.5, 0.75: positions along the arc from (10,0,0) to (0,0,20), turning and growing
// apart; at 1 the object is attached where it was last written.
TEST_F(LinearTweenTest, InterpolatesDirectionAndLengthThenAttaches) {
  host.start_routine(Tween::LinearTween(self, target, 1.0f));
  EXPECT_EQ(self.parent(), nullptr);  // detached at once, world position kept
  expect_near(self.position(), {10, 0, 0});
  e.tick(0.25f);
  float len = 12.5f, angle = 22.5f * engine::kDeg2Rad;
  expect_near(self.position(), {len * std::cos(angle), 0, len * std::sin(angle)});
  e.tick(0.25f);
  expect_near(self.position(), {15 * std::cos(engine::kPi / 4), 0, 15 * std::sin(engine::kPi / 4)});
  e.tick(0.25f);
  len = 17.5f, angle = 67.5f * engine::kDeg2Rad;
  const Vec3 last{len * std::cos(angle), 0, len * std::sin(angle)};
  expect_near(self.position(), last);
  EXPECT_EQ(self.parent(), nullptr);
  e.tick(0.25f);
  EXPECT_EQ(self.parent(), &target);
  expect_near(self.position(), last);  // just short of the target
  e.tick(0.25f);
  expect_near(self.position(), last);  // finished: nothing moves it any more
}

TEST_F(LinearTweenTest, FollowsAMovingTarget) {
  self.set_position({0, 0, 10});
  host.start_routine(Tween::LinearTween(self, target, 1.0f));
  target.set_position({0, 0, 30});
  e.tick(0.25f);
  expect_near(self.position(), {0, 0, 15});  // a quarter of the way to where the target is now
}

TEST_F(LinearTweenTest, EndsQuietlyWhenSelfIsDestroyed) {
  host.start_routine(Tween::LinearTween(self, target, 1.0f));
  e.tick(0.25f);
  engine::log::Capture capture;
  e.destroy(self);
  for (int i = 0; i < 5; ++i) e.tick(0.25f);
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_EQ(target.child_count(), 0u);
}

TEST_F(LinearTweenTest, FailsWhenTheTargetIsGone) {
  Ref<engine::Object> selfRef = self;
  host.start_routine(Tween::LinearTween(self, target, 1.0f));
  engine::log::Capture capture;
  e.destroy(target);
  e.tick(0.25f);  // moves once more, then the target is destroyed at the end of the frame
  e.tick(0.25f);
  EXPECT_TRUE(
      capture.has(engine::log::Level::Error,
                  "routine of Host on 'host' failed: LinearTween: the target object no longer exists"));
  EXPECT_TRUE(selfRef.alive());
  EXPECT_EQ(self.parent(), nullptr);
}

TEST_F(LinearTweenTest, StopsWithItsOwnerAndZeroDurationEndsAfterOneFrame) {
  host.start_routine(Tween::LinearTween(self, target, 1.0f));
  e.destroy(host.object());
  e.tick(0.25f);  // the routine still runs in this frame; the host goes at its end
  const Vec3 where = self.position();
  for (int i = 0; i < 5; ++i) e.tick(0.25f);
  expect_near(self.position(), where);
  EXPECT_EQ(self.parent(), nullptr);

  auto& other = e.create_object("other").add_component<Host>();
  auto& mover = e.create_object("mover");
  mover.set_position({1, 2, 3});
  other.start_routine(Tween::LinearTween(mover, target, 0.0f));
  e.tick(0.25f);
  EXPECT_EQ(mover.parent(), &target);
  expect_near(mover.position(), {1, 2, 3});
}

TEST(Follow, MovesAtMostSpeedTimesFrameTimeAndLandsExactly) {
  engine::Engine e;
  auto& target = e.create_object("target");
  target.set_position({0, 0, 2.5f});
  auto& self = e.create_object("self");
  auto& f = self.add_component<Follower>();
  f.target = target;
  const float expected_z[] = {1, 2, 2.5f, 2.5f};
  for (float z : expected_z) {
    e.tick(0.1f);
    EXPECT_EQ(self.position(), (Vec3{0, 0, z}));
  }
  // Time scale: the step uses the scaled frame time.
  target.set_position({0, 0, 10});
  e.time().time_scale = 0.5f;
  e.tick(0.1f);
  EXPECT_FLOAT_EQ(self.position().z, 3.0f);
}

TEST(Follow, LookAtTurnsTowardsTheTargetAndKeepsTheTurnOnArrival) {
  engine::Engine e;
  auto& target = e.create_object("target");
  target.set_position({5, 0, 0});
  auto& self = e.create_object("self");
  auto& f = self.add_component<Follower>();
  f.target = target;
  f.speed = 20;

  f.lookAt = false;
  e.tick(0.1f);
  expect_near(self.forward(), {0, 0, 1});
  f.lookAt = true;
  e.tick(0.1f);
  expect_near(self.forward(), {1, 0, 0});
  e.tick(0.1f);  // now exactly on the target: no direction to face, the rotation stays
  EXPECT_EQ(self.position(), (Vec3{5, 0, 0}));
  expect_near(self.forward(), {1, 0, 0});
}

}  // namespace
