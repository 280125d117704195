// 2D trigger volumes through the real engine: a turning wheel under a pointer, and the pair rule.
#include "platform/physics2d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::Engine;
using engine::Object;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kDt = 0.02f;
using Lines = std::vector<std::string>;

class Pointer : public engine::Component, public engine::Trigger2DListener {
  ENGINE_COMPONENT(Pointer)
 public:
  explicit Pointer(std::shared_ptr<Lines> j) : journal(std::move(j)) {}
  void on_trigger_enter_2d(Collider2D& other) override {
    journal->push_back("enter:" + other.object().name());
    if (solidify_on_enter) {  // both volumes solid: the pair is over
      other.set_trigger(false);
      object().get_component<Collider2D>()->set_trigger(false);
    }
  }
  void on_trigger_exit_2d(Collider2D& other) override { journal->push_back("exit:" + other.object().name()); }
  std::shared_ptr<Lines> journal;
  bool solidify_on_enter = false;
};

/// Turns its object about z at a fixed rate, like a spinning wheel.
class Spinner : public engine::Component {
  ENGINE_COMPONENT(Spinner)
 public:
  void on_update() override {
    angle += 180 * time().delta_time;
    object().set_local_rotation(Quat::euler(0, 0, angle));
  }
  float angle = 0;
};

}  // namespace

TEST(Physics2D, SlicesOfATurningWheelEnterAndLeaveThePointerInTurn) {
  Engine e;
  auto j = std::make_shared<Lines>();
  Object& wheel = e.create_object("wheel");
  wheel.add_component<Spinner>();
  const char* names[] = {"x2", "1.5x", "x3", "-0.5x"};  // at 0°, 90°, 180°, 270°
  for (int i = 0; i < 4; ++i) {
    Object& slice = wheel.create_child(names[i]);
    float a = i * 90 * engine::kDeg2Rad;
    slice.set_local_position({2 * std::cos(a), 2 * std::sin(a), 0});
    slice.set_local_rotation(Quat::euler(0, 0, i * 90.0f));
    slice.add_component<BoxCollider2D>(Vec2{0.5f, 1.0f}).set_trigger(false);
  }
  Object& pointer = e.create_object("pointer");
  pointer.set_position({0, 2, 0});
  pointer.add_component<CircleCollider2D>(0.1f);
  pointer.add_component<Pointer>(j);
  for (int f = 0; f < 100; ++f) e.tick(kDt);  // one turn: the first slice is back under the pointer
  // Positive turns about z take +x to +y: the slice at 0° comes up next, then 270°, then 180°.
  EXPECT_EQ(*j, (Lines{"enter:1.5x", "exit:1.5x", "enter:x2", "exit:x2", "enter:-0.5x", "exit:-0.5x",
                       "enter:x3", "exit:x3", "enter:1.5x"}));
}

TEST(Physics2D, PairRuleForTwoDimensionalVolumes) {
  Engine e;
  auto j = std::make_shared<Lines>();
  auto& physics = engine::Physics2D::of(e);
  Object& a = e.create_object("a");
  a.add_component<BoxCollider2D>(Vec2{2, 2}).set_trigger(false);
  a.add_component<Pointer>(j);
  Object& b = e.create_object("b");
  b.set_position({1.5f, 0, 7});  // z plays no part
  b.add_component<CircleCollider2D>(0.6f).set_trigger(false);
  b.add_component<Pointer>(j);
  e.tick(kDt);
  EXPECT_TRUE(j->empty()) << "two solid volumes raise nothing";

  b.get_component<CircleCollider2D>()->set_trigger(true);
  e.tick(kDt);
  std::sort(j->begin(), j->end());
  EXPECT_EQ(*j, (Lines{"enter:a", "enter:b"}));
  j->clear();
  EXPECT_EQ(physics.pair_count(), 1u);

  b.get_component<CircleCollider2D>()->set_enabled(false);
  e.tick(kDt);
  std::sort(j->begin(), j->end());
  EXPECT_EQ(*j, (Lines{"exit:a", "exit:b"}));
  j->clear();

  // A listener that makes both volumes solid in its enter: the other side is not told.
  b.get_component<CircleCollider2D>()->set_enabled(true);
  b.get_component<Pointer>()->solidify_on_enter = true;
  a.get_component<Pointer>()->solidify_on_enter = true;
  e.tick(kDt);
  EXPECT_EQ(j->size(), 1u);
  e.tick(kDt);
  j->clear();

  // Point hit tests with a turned, scaled box.
  a.set_rotation(Quat::euler(0, 0, 45));
  a.set_local_scale({2, 1, 1});
  EXPECT_TRUE(a.get_component<BoxCollider2D>()->contains({1.3f, 1.3f}));    // along the long axis
  EXPECT_FALSE(a.get_component<BoxCollider2D>()->contains({1.3f, -1.3f}));  // across it
  auto hits = physics.overlap_point({1.3f, 1.3f});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(&hits[0]->object(), &a);
}

namespace {
// The enter order of one pointer meeting five segments made in order, in a fresh engine.
Lines enter_order(Engine& e) {
  auto journal = std::make_shared<Lines>();
  Object& pointer = e.create_object("pointer");
  pointer.add_component<CircleCollider2D>(3.0f);
  pointer.add_component<Pointer>(journal);
  for (int i = 0; i < 5; ++i) e.create_object("s" + std::to_string(i)).add_component<BoxCollider2D>(Vec2{1, 1});
  e.tick(kDt);
  return *journal;
}

TEST(Physics2DOrder, PairsAreToldInTheOrderTheirVolumesJoinedWhateverCameBefore) {
  const Lines expected{"enter:s0", "enter:s1", "enter:s2", "enter:s3", "enter:s4"};
  {
    Engine fresh;
    EXPECT_EQ(enter_order(fresh), expected);
  }
  // Another engine made and destroyed 40 objects, and this one reuses the slots of 40 of its own,
  // freed in an order that hands them out backwards.
  Engine other;
  std::vector<Object*> gone;
  for (int i = 0; i < 40; ++i) gone.push_back(&other.create_object("gone"));
  for (Object* o : gone) other.destroy(*o);
  other.tick(kDt);
  Engine e;
  std::vector<Object*> mine;
  for (int i = 0; i < 40; ++i) mine.push_back(&e.create_object("mine"));
  for (Object* o : mine) e.destroy(*o);
  e.tick(kDt);
  EXPECT_EQ(enter_order(e), expected);
}
}  // namespace
