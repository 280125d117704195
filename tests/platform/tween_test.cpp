// Tweens through the real engine: objects, components and frames of 0.02 s.
#include "platform/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {
constexpr float kDt = 0.02f;

// A component with plain values for the generic tweens.
class Gauge : public Component {
  ENGINE_COMPONENT(Gauge)
 public:
  float value = 0;
  Color color;
};

class TweenTest : public ::testing::Test {
 protected:
  Engine e;
  Tweens& tw = tweens(e);

  void frames(int n) {
    for (int i = 0; i < n; ++i) e.tick(kDt);
  }
  Gauge& gauge(const char* name = "g") { return e.create_object(name).add_component<Gauge>(); }
  Tween fill(Gauge& g, float to, float duration) {
    return tw.to(
        g, [](Gauge& x) { return x.value; }, [](Gauge& x, float v) { x.value = v; }, to, duration);
  }
};

// Same rotation, compared by components (q and -q are the same rotation): angle() of two float
// quaternions cannot resolve less than about 0.04 degrees.
bool same_rotation(Quat a, Quat b, float eps = 1e-4f) {
  auto close = [&](float s) {
    return std::fabs(a.x - s * b.x) < eps && std::fabs(a.y - s * b.y) < eps &&
           std::fabs(a.z - s * b.z) < eps && std::fabs(a.w - s * b.w) < eps;
  };
  return close(1) || close(-1);
}

void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// --- eases ---------------------------------------------------------------------------------------

TEST(Eases, TableAtStartMiddleAndEnd) {
  struct Row {
    Ease ease;
    float half;
  };
  const Row rows[] = {
      {Ease::Linear, 0.5f},
      {Ease::InOutSine, 0.5f},
      {Ease::InSine, 1 - std::sqrt(0.5f)},
      {Ease::OutSine, std::sqrt(0.5f)},
      {Ease::InQuad, 0.25f},
      {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},
      {Ease::InCubic, 0.125f},
      {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f},
      {Ease::InExpo, 0.03125f},
      {Ease::OutExpo, 0.96875f},
      {Ease::InOutExpo, 0.5f},
      {Ease::InCirc, 1 - std::sqrt(0.75f)},
      {Ease::OutCirc, std::sqrt(0.75f)},
      {Ease::InOutCirc, 0.5f},
      {Ease::InBack, -0.0876975f},
      {Ease::OutBack, 1.0876975f},
      {Ease::InOutBack, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.ease));
    EXPECT_EQ(ease_value(r.ease, 0), 0.0f);
    EXPECT_EQ(ease_value(r.ease, 1), 1.0f);
    EXPECT_NEAR(ease_value(r.ease, 0.5f), r.half, 1e-5f);
  }
  EXPECT_GT(ease_value(Ease::OutBack, 0.5f), 1.0f);  // overshoots the end
  EXPECT_LT(ease_value(Ease::InBack, 0.25f), 0.0f);  // pulls back before the start
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// --- timing --------------------------------------------------------------------------------------

TEST_F(TweenTest, CompletesWithTheExactEndValueOnTheExactFrame) {
  Gauge& g = gauge();
  g.value = 0.1f;
  Object& o = e.create_object("mover");
  o.set_position({0.3f, -2.7f, 1.1f});
  int completions = 0;
  Tween a = fill(g, 0.7f, 0.1f).on_complete([&] { ++completions; });
  Tween b =
      tw.move(o, {1.9f, 0.123f, -7.7f}, 0.1f).set_ease(Ease::InOutCirc).on_complete([&] { ++completions; });
  frames(4);
  EXPECT_TRUE(a.is_playing());
  EXPECT_NE(g.value, 0.7f);
  EXPECT_EQ(completions, 0);
  frames(1);
  EXPECT_EQ(g.value, 0.7f);
  EXPECT_EQ(o.position(), (Vec3{1.9f, 0.123f, -7.7f}));
  EXPECT_EQ(completions, 2);
  EXPECT_FALSE(a.is_playing());
  EXPECT_FALSE(b.is_playing());
  EXPECT_EQ(tw.count(), 0);
}

TEST_F(TweenTest, DefaultEaseAndTheStartValueReadAfterTheDelay) {
  Gauge& g = gauge();
  fill(g, 1, 0.2f);  // default ease: OutQuad, 0.75 at half time
  frames(5);
  EXPECT_NEAR(g.value, 0.75f, 1e-5f);

  Gauge& h = gauge("h");
  h.value = 0;
  int done = 0;
  Tween t = fill(h, 1, 0.1f).set_ease(Ease::Linear).set_delay(0.1f).on_complete([&] { ++done; });
  frames(3);
  h.value = 0.5f;  // changed during the delay: the tween starts from here
  frames(2);
  EXPECT_FLOAT_EQ(h.value, 0.5f);
  EXPECT_TRUE(t.is_playing());
  frames(1);
  EXPECT_NEAR(h.value, 0.6f, 1e-5f);
  frames(3);
  EXPECT_EQ(done, 0);
  frames(1);
  EXPECT_EQ(h.value, 1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstUpdate) {
  Gauge& g = gauge();
  int done = 0;
  fill(g, 3, 0).on_complete([&] { ++done; });
  EXPECT_EQ(g.value, 0.0f);  // nothing happens before the tween phase
  Gauge& h = gauge("h");
  fill(h, 2, 0).set_loops(3, LoopType::Incremental).on_complete([&] { ++done; });
  frames(1);
  EXPECT_EQ(g.value, 3.0f);
  EXPECT_EQ(h.value, 6.0f);  // all three passes at once
  EXPECT_EQ(done, 2);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsPaused) {
  Gauge& a = gauge("a");
  Gauge& b = gauge("b");
  fill(a, 1, 0.1f).set_ease(Ease::Linear);
  fill(b, 1, 0.1f).set_ease(Ease::Linear).set_unscaled();
  e.time().time_scale = 0;
  frames(5);
  EXPECT_EQ(a.value, 0.0f);
  EXPECT_EQ(b.value, 1.0f);
}

// --- loops ---------------------------------------------------------------------------------------

TEST_F(TweenTest, LoopKinds) {
  struct Row {
    LoopType type;
    int loops;
    std::vector<std::pair<int, float>> at;  // frame count -> value
    int complete_frame;
  };
  const Row rows[] = {
      {LoopType::Restart, 2, {{5, 1.0f}, {6, 0.2f}, {9, 0.8f}, {10, 1.0f}}, 10},
      {LoopType::Yoyo, 2, {{5, 1.0f}, {7, 0.6f}, {10, 0.0f}}, 10},
      {LoopType::Yoyo, 3, {{10, 0.0f}, {12, 0.4f}, {15, 1.0f}}, 15},
      {LoopType::Incremental, 3, {{5, 1.0f}, {7, 1.4f}, {10, 2.0f}, {15, 3.0f}}, 15},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type) * 10 + r.loops);
    Engine engine;
    Gauge& g = engine.create_object("g").add_component<Gauge>();
    int done = 0;
    Tween t = tweens(engine)
                  .to(
                      g, [](Gauge& x) { return x.value; }, [](Gauge& x, float v) { x.value = v; }, 1.0f, 0.1f)
                  .set_ease(Ease::Linear)
                  .set_loops(r.loops, r.type)
                  .on_complete([&] { ++done; });
    std::size_t next = 0;
    for (int frame = 1; frame <= r.complete_frame; ++frame) {
      engine.tick(kDt);
      if (next < r.at.size() && r.at[next].first == frame) {
        EXPECT_NEAR(g.value, r.at[next].second, 1e-4f) << "frame " << frame;
        ++next;
      }
      EXPECT_EQ(done, frame == r.complete_frame ? 1 : 0) << "frame " << frame;
    }
    EXPECT_FALSE(t.is_playing());
  }
}

TEST_F(TweenTest, EndlessLoopsRunUntilStoppedAndCompleteAtTheEndOfTheirPass) {
  Gauge& g = gauge();
  int done = 0;
  Tween t = fill(g, 1, 0.1f).set_ease(Ease::Linear).set_loops(kEndless, LoopType::Yoyo).on_complete([&] {
    ++done;
  });
  frames(1003);  // 200 passes, then 3 frames into the next one (forwards)
  EXPECT_TRUE(t.is_playing());
  EXPECT_NEAR(g.value, 0.6f, 1e-3f);
  frames(5);  // 3 frames into the pass after (backwards)
  EXPECT_NEAR(g.value, 0.4f, 1e-3f);
  t.complete();  // ends the backward pass: back on the start value
  EXPECT_EQ(g.value, 0.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.is_playing());

  Gauge& h = gauge("h");
  Tween k = fill(h, 1, 0.1f).set_loops(-1).on_complete([&] { ++done; });
  frames(50);
  k.kill();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(k.is_playing());
}

TEST_F(TweenTest, IncrementalEndlessSpinBeyond360) {
  Object& o = e.create_object("spinner");
  tw.rotate(o, {4.2f, 360, 0}, 0.5f, RotateMode::Beyond360, Space::Local)
      .set_ease(Ease::Linear)
      .set_loops(kEndless, LoopType::Incremental);
  frames(25);  // one pass
  EXPECT_TRUE(same_rotation(o.local_rotation(), Quat::euler(4.2f, 0, 0)));
  frames(25);  // each pass continues from where the last one ended
  EXPECT_TRUE(same_rotation(o.local_rotation(), Quat::euler(8.4f, 0, 0)));
  frames(6);
  EXPECT_TRUE(same_rotation(o.local_rotation(), Quat::euler(8.4f + 4.2f * 0.24f, 360 * 0.24f, 0)));
}

// --- speed and relative targets ------------------------------------------------------------------

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeedAtTheStart) {
  Object& o = e.create_object("piece");
  o.set_position({2, 0, 0});
  int done = 0;
  Tween t =
      tw.move_axis(o, Axis::X, 12, 5).set_speed_based().set_ease(Ease::Linear).on_complete([&] { ++done; });
  o.set_position({-8, 0, 0});  // read at the start: 20 units at 5 per second
  frames(1);
  EXPECT_FLOAT_EQ(t.duration(), 4.0f);
  frames(198);
  EXPECT_EQ(done, 0);
  EXPECT_NEAR(o.position().x, 11.9f, 1e-3f);
  frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(o.position().x, 12.0f);

  // Already there: completes on the first update, and its step can start the next leg.
  Object& p = e.create_object("on the line");
  p.set_position({3, 0, 0});
  bool second_leg = false;
  tw.move_axis(p, Axis::X, 3, 5).set_speed_based().on_complete([&] {
    second_leg = true;
    tw.move_axis(p, Axis::Z, 10, 5).set_speed_based();
  });
  frames(1);
  EXPECT_TRUE(second_leg);
  EXPECT_EQ(tw.count(p.handle_id()), 1);

  // Rotations: degrees per second along the turn.
  Object& r = e.create_object("spinner");
  Tween spin = tw.rotate(r, {0, 0, 360}, 150, RotateMode::Beyond360, Space::Local).set_speed_based();
  frames(1);
  EXPECT_FLOAT_EQ(spin.duration(), 2.4f);
}

TEST_F(TweenTest, RelativeTargetsAreOffsetsFromTheStart) {
  Object& o = e.create_object("o");
  o.set_local_position({1, 1, 1});
  tw.move(o, {0, 1, 0}, 0.1f, Space::Local).set_relative();
  tw.move_axis(o, Axis::X, 2, 0.1f).set_relative();
  Object& r = e.create_object("r");
  r.set_local_euler_angles({0, 90, 0});
  tw.rotate(r, {0, 360, 0}, 0.2f, RotateMode::Beyond360, Space::Local).set_relative().set_ease(Ease::Linear);
  frames(5);
  EXPECT_EQ(o.local_position(), (Vec3{3, 2, 1}));
  EXPECT_TRUE(same_rotation(r.local_rotation(), Quat::euler(0, 270, 0)));  // half a turn on from 90
  frames(5);
  EXPECT_TRUE(same_rotation(r.local_rotation(), Quat::euler(0, 90, 0)));
}

// --- placement -----------------------------------------------------------------------------------

TEST_F(TweenTest, RotationShortestWayAndBeyond360) {
  Object& a = e.create_object("short");
  Object& b = e.create_object("beyond");
  tw.rotate(a, {0, 270, 0}, 0.4f).set_ease(Ease::Linear);
  tw.rotate(b, {0, 720, 0}, 0.8f, RotateMode::Beyond360).set_ease(Ease::Linear);
  float turned_b = 0;
  Quat last_b = b.rotation();
  for (int f = 1; f <= 40; ++f) {
    e.tick(kDt);
    Quat now = b.rotation();
    turned_b += angle(last_b, now);  // each frame turns 18 degrees, well below half a turn
    last_b = now;
    if (f == 10) {
      EXPECT_TRUE(same_rotation(a.rotation(), Quat::euler(0, -45, 0)));  // the short way: -90 in all
    }
    if (f == 5) {
      EXPECT_TRUE(same_rotation(b.rotation(), Quat::euler(0, 90, 0)));
    }
    if (f == 15) {
      EXPECT_TRUE(same_rotation(b.rotation(), Quat::euler(0, 270, 0)));  // not the short way back
    }
  }
  EXPECT_TRUE(same_rotation(a.rotation(), Quat::euler(0, 270, 0)));
  EXPECT_NEAR(turned_b, 720, 0.1f);
  EXPECT_TRUE(same_rotation(b.rotation(), Quat::identity()));
}

TEST_F(TweenTest, Beyond360FromAnAngleReadJustShortOfAFullTurn) {
  // A model left a rounding error short of a full turn reads 359.9996 degrees; a turn to -360 from
  // there is one turn, not two.
  Object& stone = e.create_object("stone");
  stone.set_local_euler_angles({0, -0.0004f, 0});
  ASSERT_GT(stone.local_euler_angles().y, 359.99f);
  tw.rotate(stone, {0, -360, 0}, 0.36f, RotateMode::Beyond360, Space::Local).set_ease(Ease::Linear);
  float turned = 0;
  Quat last = stone.local_rotation();
  for (int f = 0; f < 18; ++f) {
    e.tick(kDt);
    turned += angle(last, stone.local_rotation());
    last = stone.local_rotation();
  }
  EXPECT_NEAR(turned, 360, 0.1f);
}

TEST_F(TweenTest, LocalAndWorldTargetsUnderATurnedParent) {
  Object& parent = e.create_object("parent");
  parent.set_position({10, 0, 0});
  parent.set_euler_angles({0, 90, 0});
  Object& a = parent.create_child("a");
  Object& b = parent.create_child("b");
  tw.move(a, {0, 0, 1}, 0.1f, Space::Local);
  tw.move(b, {0, 0, 1}, 0.1f, Space::World);
  Object& c = parent.create_child("c");
  Object& d = parent.create_child("d");
  tw.rotate(c, {0, 90, 0}, 0.1f, RotateMode::Shortest, Space::Local);
  tw.rotate(d, {0, 90, 0}, 0.1f, RotateMode::Shortest, Space::World);
  frames(5);
  expect_near(a.local_position(), {0, 0, 1});
  expect_near(a.position(), {11, 0, 0});  // the parent's forward is world right
  expect_near(b.position(), {0, 0, 1});
  EXPECT_TRUE(same_rotation(c.rotation(), Quat::euler(0, 180, 0)));
  EXPECT_TRUE(same_rotation(d.rotation(), Quat::euler(0, 90, 0)));
  EXPECT_TRUE(same_rotation(d.local_rotation(), Quat::identity()));
}

TEST_F(TweenTest, OneAxisKeepsTheOtherAxesAsTheyAreAtEachUpdate) {
  Object& o = e.create_object("hand");
  tw.move_axis(o, Axis::Z, -3, 0.1f);
  frames(2);
  Vec3 p = o.position();
  o.set_position({5, 1, p.z});  // steering moves x meanwhile
  frames(3);
  EXPECT_EQ(o.position(), (Vec3{5, 1, -3}));
}

TEST_F(TweenTest, PunchSwingsAndReturnsToTheStartValue) {
  Object& box = e.create_object("box");
  box.set_local_scale({1, 2, 1});
  int done = 0;
  tw.punch_scale(box, {0.15f, 0.15f, 0.15f}, 0.25f, 10, 1).set_ease(Ease::Linear).on_complete([&] {
    ++done;
  });
  float highest = 0, lowest = 10;
  for (int f = 0; f < 12; ++f) {
    e.tick(kDt);
    highest = std::max(highest, box.local_scale().x);
    lowest = std::min(lowest, box.local_scale().x);
  }
  EXPECT_GT(highest, 1.1f);  // swings out by up to the punch
  EXPECT_LE(highest, 1.15f + 1e-5f);
  EXPECT_LT(lowest, 0.98f);  // elasticity 1: swings back past the start
  EXPECT_EQ(done, 0);
  e.tick(kDt);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(box.local_scale(), (Vec3{1, 2, 1}));

  Object& gate = e.create_object("gate");
  gate.set_local_euler_angles({0, 30, 0});
  Quat start = gate.local_rotation();
  tw.punch_rotation(gate, {0, 0, 20}, 0.2f, 10, 0.5f).set_ease(Ease::InCubic);
  frames(5);
  EXPECT_GT(angle(gate.local_rotation(), start), 1.0f);
  frames(5);
  EXPECT_TRUE(same_rotation(gate.local_rotation(), start));
}

TEST_F(TweenTest, ShakeEndsOnTheStartRotationAndRepeatsForTheSameSeed) {
  auto run = [](std::uint64_t seed) {
    Engine engine(EngineConfig{{}, {}, seed});
    Object& cam = engine.create_object("camera");
    cam.set_euler_angles({20, 0, 0});
    Quat start = cam.rotation();
    tweens(engine).shake_rotation(cam, 0.5f, {10, 0, 0}, 10, 90, true);
    std::vector<float> angles;
    for (int f = 0; f < 25; ++f) {
      engine.tick(kDt);
      angles.push_back(angle(cam.rotation(), start));
    }
    return angles;
  };
  std::vector<float> a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  float most = 0;
  for (float x : a) most = std::max(most, x);
  EXPECT_GT(most, 0.5f);
  EXPECT_LE(most, 10.01f);  // never beyond the strength
  EXPECT_LT(a.back(), 0.05f);
}

TEST_F(TweenTest, PunchesAndShakesOfOnePropertyAddUp) {
  // A double punch: one along x and one along y, started in the same frame, both show.
  Object& box = e.create_object("box");
  tw.punch_scale(box, {0.12f, 0, 0}, 0.25f, 10, 1).set_ease(Ease::InCubic);
  tw.punch_scale(box, {0, 0.12f, 0}, 0.25f, 10, 1).set_ease(Ease::InCubic);
  float wide = 0, high = 0;
  for (int f = 0; f < 13; ++f) {
    e.tick(kDt);
    wide = std::max(wide, std::fabs(box.local_scale().x - 1));
    high = std::max(high, std::fabs(box.local_scale().y - 1));
  }
  EXPECT_GT(wide, 0.05f);
  EXPECT_GT(high, 0.05f);
  expect_near(box.local_scale(), {1, 1, 1}, 1e-5f);

  // A second shake of a camera that starts while the first one runs: when both are over, the camera
  // is back where it was, not tilted by the first shake's offset at the second one's start.
  Object& cam = e.create_object("camera");
  cam.set_local_euler_angles({15, 0, 0});
  const Quat start = cam.local_rotation();
  tw.shake_rotation(cam, 0.4f, {10, 0, 0}, 10, 90, true);
  frames(9);
  EXPECT_GT(angle(cam.local_rotation(), start), 0.5f);
  tw.shake_rotation(cam, 0.4f, {10, 0, 0}, 10, 90, true);
  frames(25);
  EXPECT_EQ(tw.count(), 0);
  EXPECT_LT(angle(cam.local_rotation(), start), 0.05f);
  EXPECT_TRUE(same_rotation(cam.local_rotation(), start, 1e-4f));
}

TEST_F(TweenTest, JumpLandsOnTheTargetAndReachesThePower) {
  Object& o = e.create_object("stone");
  o.set_position({0, 1, 0});
  Tween t = tw.jump(o, {4, 1, 2}, 2, 1, 0.48f).set_ease(Ease::Linear);
  float top = 0;
  for (int f = 1; f <= 24; ++f) {
    e.tick(kDt);
    top = std::max(top, o.position().y);
    if (f == 12) expect_near(o.position(), {2, 3, 1});  // half way: the top of the arc
  }
  EXPECT_NEAR(top, 3, 1e-4f);
  EXPECT_FALSE(t.is_playing());
  EXPECT_EQ(o.position(), (Vec3{4, 1, 2}));

  // Local jumps, several arcs: down to the line between arcs.
  Object& slot = e.create_object("slot");
  slot.set_position({0, 5, 0});
  Object& piece = slot.create_child("piece");
  piece.set_local_position({1, 0, 0});
  tw.jump(piece, {0, 0, -0.1f}, 0.3f, 2, 0.4f, Space::Local).set_ease(Ease::Linear);
  frames(5);
  EXPECT_NEAR(piece.local_position().y, 0.3f, 1e-4f);
  frames(5);
  EXPECT_NEAR(piece.local_position().y, 0, 1e-4f);
  frames(10);
  EXPECT_EQ(piece.local_position(), (Vec3{0, 0, -0.1f}));
}

TEST_F(TweenTest, GenericValuesThroughFunctionsAndAContext) {
  Gauge& g = gauge();
  tw.to(
      g, [](Gauge& x) { return x.color; }, [](Gauge& x, Color c) { x.color = c; }, Color{0.3f, 0.7f, 0, 0},
      0.1f);
  // Untargeted: a plain value reached through a context pointer.
  static float level = 0;
  tw.to<float>(
      HandleId{}, &level, [](void* c) { return *static_cast<float*>(c); },
      [](void* c, float v) { *static_cast<float*>(c) = v; }, 2.0f, 0.1f);
  Vec2 anchor{95, -95};
  tw.to<Vec2>(
        g.handle_id(), &anchor, [](void* c) { return *static_cast<Vec2*>(c); },
        [](void* c, Vec2 v) { *static_cast<Vec2*>(c) = v; }, Vec2{95, -300}, 0.1f)
      .set_ease(Ease::OutBack);
  frames(2);
  EXPECT_LT(anchor.y, -95);
  frames(3);
  EXPECT_EQ(g.color, (Color{0.3f, 0.7f, 0, 0}));
  EXPECT_EQ(level, 2.0f);
  EXPECT_EQ(anchor, (Vec2{95, -300}));
}

TEST_F(TweenTest, TweensOfOnePropertyRunInCreationOrderSoTheLastWriterWins) {
  Gauge& g = gauge();
  fill(g, 10, 0.1f).set_ease(Ease::Linear);
  Tween second = fill(g, -10, 0.1f).set_ease(Ease::Linear);
  frames(1);
  // The second reads its start after the first has written 2 in the same frame.
  EXPECT_NEAR(g.value, 2 + (-10 - 2) * 0.2f, 1e-4f);
  second.kill();
  frames(1);
  EXPECT_NEAR(g.value, 4, 1e-4f);  // the first one goes on from its own start
}

TEST_F(TweenTest, AuthoredTweenComponentPlaysWhileEnabled) {
  // An endless incremental spin authored on an object: set up after adding, it starts before the
  // first frame; disabling the component stops it where it is, enabling starts it anew.
  Object& spin = e.create_object("rotateObj");
  auto& anim = spin.add_component<TweenAnimation>();
  anim.kind = TweenAnimation::Kind::LocalRotate;
  anim.to = {0, 90, 0};
  anim.duration = 0.2f;
  anim.ease = Ease::Linear;
  anim.rotate_mode = RotateMode::Beyond360;
  anim.loops = kEndless;
  anim.loop_type = LoopType::Incremental;
  anim.relative = true;  // 90 degrees more per pass, from wherever it starts
  frames(15);            // one and a half passes
  EXPECT_TRUE(anim.is_playing());
  EXPECT_EQ(anim.tween().target(), spin.handle_id());
  EXPECT_TRUE(same_rotation(spin.local_rotation(), Quat::euler(0, 135, 0)));
  anim.set_enabled(false);
  EXPECT_FALSE(anim.is_playing());
  frames(5);
  EXPECT_TRUE(same_rotation(spin.local_rotation(), Quat::euler(0, 135, 0)));
  anim.set_enabled(true);
  frames(10);
  EXPECT_TRUE(same_rotation(spin.local_rotation(), Quat::euler(0, 225, 0)));

  // A copy plays its own tween; stopping the original's object stops only the original's.
  Object& copy = e.instantiate(spin);
  frames(1);
  EXPECT_EQ(tw.count(copy.handle_id()), 1);
  EXPECT_EQ(tw.stop(spin), 1);
  EXPECT_FALSE(anim.is_playing());
  EXPECT_TRUE(copy.get_component<TweenAnimation>()->is_playing());
  // Without auto_play only play() starts it.
  Object& still = e.create_object("still");
  auto& manual = still.add_component<TweenAnimation>();
  manual.auto_play = false;
  manual.kind = TweenAnimation::Kind::Scale;
  manual.to = {2, 2, 2};
  manual.duration = 0.1f;
  frames(2);
  EXPECT_FALSE(manual.is_playing());
  manual.play();
  frames(5);
  EXPECT_EQ(still.local_scale(), (Vec3{2, 2, 2}));
  EXPECT_FALSE(manual.is_playing());
}

// --- stopping ------------------------------------------------------------------------------------

TEST_F(TweenTest, StopByTargetWithAndWithoutCompleting) {
  Object& a = e.create_object("a");
  Object& b = e.create_object("b");
  Gauge& g = a.add_component<Gauge>();
  std::vector<std::string> steps;
  tw.move(a, {10, 0, 0}, 1).set_ease(Ease::Linear).on_complete([&] { steps.push_back("a move"); });
  tw.scale(a, 3, 1).set_ease(Ease::Linear).on_complete([&] { steps.push_back("a scale"); });
  fill(g, 1, 1).on_complete([&] { steps.push_back("a gauge"); });
  Tween other = tw.move(b, {10, 0, 0}, 1);
  frames(10);
  EXPECT_EQ(tw.count(a.handle_id()), 2);
  EXPECT_EQ(tw.stop(a), 2);  // the placement tweens, not the component's
  EXPECT_NEAR(a.position().x, 2, 1e-4f);
  EXPECT_TRUE(steps.empty());
  frames(1);
  EXPECT_NEAR(a.position().x, 2, 1e-4f);
  EXPECT_TRUE(other.is_playing());

  tw.move(a, {10, 0, 0}, 1).on_complete([&] { steps.push_back("a move"); });
  tw.scale(a, 3, 1).on_complete([&] { steps.push_back("a scale"); });
  frames(1);
  EXPECT_EQ(tw.stop(a, true), 2);
  EXPECT_EQ(a.position(), (Vec3{10, 0, 0}));
  EXPECT_EQ(a.local_scale(), (Vec3{3, 3, 3}));
  EXPECT_EQ(steps, (std::vector<std::string>{"a move", "a scale"}));
  EXPECT_EQ(tw.stop(g, true), 1);
  EXPECT_EQ(g.value, 1.0f);
  EXPECT_EQ(steps.back(), "a gauge");
  EXPECT_EQ(tw.stop(a), 0);

  EXPECT_EQ(tw.stop_all(), 1);
  EXPECT_FALSE(other.is_playing());
  EXPECT_EQ(tw.count(), 0);
}

TEST_F(TweenTest, CompletingADelayedRelativeTweenReadsItsStartFirst) {
  Object& o = e.create_object("o");
  o.set_local_position({0, 5, 0});
  Tween t = tw.move_axis(o, Axis::Y, 60, 1.6f, Space::Local).set_relative().set_delay(1);
  frames(3);
  t.complete();
  EXPECT_EQ(o.local_position().y, 65.0f);
}

TEST_F(TweenTest, StepsMayStartStopCompleteAndKillTweens) {
  Gauge& g = gauge("g");
  Gauge& victim = gauge("victim");
  Gauge& finished = gauge("finished");
  Object& crowd = e.create_object("crowd");
  std::vector<std::string> log;
  Tween self;
  Tween kill_me = fill(victim, 1, 1).on_complete([&] { log.push_back("victim"); });
  Tween finish_me = fill(finished, 1, 1).on_complete([&] { log.push_back("finished"); });
  tw.move(crowd, {1, 0, 0}, 1).on_complete([&] { log.push_back("crowd"); });
  self = fill(g, 1, 0.1f).set_ease(Ease::Linear).on_complete([&] {
    log.push_back("self");
    EXPECT_FALSE(self.is_playing());
    self.complete();  // already done: nothing
    self.kill();
    kill_me.kill();
    finish_me.complete();
    tw.stop(crowd, true);
    // The next leg on the same property starts updating next frame.
    fill(g, 2, 0.1f).set_ease(Ease::Linear).on_complete([&] { log.push_back("second leg"); });
  });
  frames(5);
  EXPECT_EQ(g.value, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"self", "finished", "crowd"}));
  EXPECT_FALSE(kill_me.is_playing());
  EXPECT_EQ(finished.value, 1.0f);
  frames(1);
  EXPECT_NEAR(g.value, 1.2f, 1e-4f);
  frames(4);
  EXPECT_EQ(g.value, 2.0f);
  EXPECT_EQ(log.back(), "second leg");

  // A completing stop whose steps start new tweens on the same target: those keep running.
  Gauge& h = gauge("h");
  fill(h, 1, 1).on_complete([&] { fill(h, 5, 0.1f); });
  fill(h, 1, 1).on_complete([&] { tw.stop(h); });  // a nested stop meets only the first step's tween
  EXPECT_EQ(tw.stop(h, true), 2);
  EXPECT_EQ(tw.count(h.handle_id()), 0);
  fill(h, 1, 1).on_complete([&] { fill(h, 5, 0.1f); });
  EXPECT_EQ(tw.stop(h, true), 1);
  EXPECT_EQ(tw.count(h.handle_id()), 1);
  frames(5);
  EXPECT_EQ(h.value, 5.0f);

  // stop_all from a step, and a step that kills its own tween from its update step.
  int updates = 0;
  Tween u;
  u = fill(h, 0, 1).on_update([&] {
    if (++updates == 3) u.kill();
  });
  Tween spin = tw.rotate(crowd, {0, 360, 0}, 1, RotateMode::Beyond360).set_loops(kEndless);
  fill(g, 0, 0.1f).on_complete([&] { tw.stop_all(); });
  frames(10);
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(spin.is_playing());
  EXPECT_EQ(tw.count(), 0);

  // An update step that completes its own tween: the completion step runs once, nothing is logged.
  log::Capture capture;
  int completions = 0;
  Tween c;
  c = fill(h, 7, 1).on_update([&] { c.complete(); }).on_complete([&] { ++completions; });
  frames(2);
  EXPECT_EQ(h.value, 7.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(TweenTest, ATweenWhoseTargetDiesStopsSilently) {
  Object& o = e.create_object("doomed");
  Gauge& g = o.add_component<Gauge>();
  Object& other = e.create_object("other");
  Gauge& lone = other.add_component<Gauge>();
  int steps = 0;
  Tween move = tw.move(o, {1, 1, 1}, 0.2f).on_complete([&] { ++steps; });
  Tween value = fill(g, 1, 0.2f).on_complete([&] { ++steps; });
  Tween component_only = fill(lone, 1, 0.2f).on_complete([&] { ++steps; });
  Tween delayed = tw.scale(other, 2, 0.1f).set_delay(0.2f).on_complete([&] { ++steps; });
  frames(2);
  e.destroy(o);
  e.destroy_immediate(lone);
  frames(1);  // the destruction takes effect at the end of this frame
  frames(20);
  EXPECT_EQ(steps, 1);  // only the delayed scale of the living object
  EXPECT_FALSE(move.is_playing());
  EXPECT_FALSE(value.is_playing());
  EXPECT_FALSE(component_only.is_playing());
  EXPECT_FALSE(delayed.is_playing());
  EXPECT_EQ(tw.count(), 0);

  // Destroyed from inside its own update step, then completed or stopped: still nothing.
  Object& o2 = e.create_object("doomed 2");
  Tween t;
  t = tw.move(o2, {1, 0, 0}, 1).on_update([&] { e.destroy_immediate(o2); }).on_complete([&] { ++steps; });
  frames(1);
  t.complete();
  EXPECT_EQ(steps, 1);
  frames(2);
  EXPECT_EQ(tw.count(), 0);
}

TEST_F(TweenTest, SceneUnloadKillsEveryTweenWithoutCompletion) {
  int steps = 0;
  e.register_scene(1, [&](Engine& engine) {
    Object& o = engine.create_object("spinner");
    tweens(engine).rotate(o, {0, 360, 0}, 2, RotateMode::Beyond360).set_loops(kEndless);
    tweens(engine).move(o, {1, 0, 0}, 0.5f).on_complete([&] { ++steps; });
  });
  e.register_scene(2, [](Engine&) {});
  e.load_scene_now(1);
  frames(3);
  EXPECT_EQ(tw.count(), 2);
  e.load_scene(2);
  frames(1);
  EXPECT_EQ(tw.count(), 0);
  frames(30);
  EXPECT_EQ(steps, 0);
}

TEST_F(TweenTest, DeadHandlesAreNoOps) {
  Tween none;
  EXPECT_FALSE(none.is_playing());
  none.set_ease(Ease::InBack).set_loops(3).on_complete([] { FAIL(); });
  none.complete();
  none.kill();
  EXPECT_TRUE(none.target().null());

  Gauge& g = gauge();
  Tween t = fill(g, 1, 0.1f);
  frames(5);
  EXPECT_FALSE(t.is_playing());
  // The slot is reused by a new tween; the old handle does not reach it.
  Tween fresh = fill(g, 2, 0.1f);
  frames(1);
  t.kill();
  t.set_delay(5).on_complete([] { FAIL(); });
  EXPECT_TRUE(fresh.is_playing());
  EXPECT_EQ(fresh.target(), g.handle_id());
  EXPECT_EQ(t.duration(), 0.0f);

  // A handle that outlives its engine.
  Tween orphan;
  {
    Engine other;
    Object& o = other.create_object("o");
    orphan = tweens(other).move(o, {1, 0, 0}, 1);
    EXPECT_TRUE(orphan.is_playing());
  }
  EXPECT_FALSE(orphan.is_playing());
  orphan.complete();
}

TEST_F(TweenTest, AStepThatThrowsIsLogged) {
  Gauge& g = gauge();
  log::Capture capture;
  fill(g, 1, 0.02f).on_complete([] { throw std::runtime_error("bad step"); });
  Tween later = fill(g, 2, 0.1f);
  frames(1);
  EXPECT_TRUE(capture.has(log::Level::Error, "bad step"));
  EXPECT_TRUE(later.is_playing());
}
