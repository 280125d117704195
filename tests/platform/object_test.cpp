// Placement conventions, hierarchy and re-parenting.
#include "platform/object.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"

using namespace engine;

namespace {
// A failed check is reported at this helper's own line and not the caller's, so the printed
// components are what tells the many comparisons of a test apart.
void expect_near(Vec3 a, Vec3 b) {
  EXPECT_TRUE(near(a, b, 1e-4f)) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}
}  // namespace

TEST(Math, EulerConventionsLeftHandedZThenXThenY) {
  // Positive turns: y takes forward to right, x takes forward to down, z takes right to up.
  expect_near(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expect_near(Quat::euler(90, 0, 0) * Vec3::forward(), -Vec3::up());
  expect_near(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
  // Order: z first, then x, then y.
  Quat q = Quat::euler(30, 40, 50);
  // In a product the rightmost factor acts first, so this reads z 50, then x 30, then y 40, while
  // euler() takes its arguments as x, y, z.
  Quat manual = Quat::angle_axis(40, Vec3::up()) * Quat::angle_axis(30, Vec3::right()) * Quat::angle_axis(50, Vec3::forward());
  EXPECT_TRUE(near(q, manual));
}

TEST(Math, EulerAnglesRoundTrip) {
  // Rotations are compared instead of angles, because more than one triple can describe the same
  // rotation.
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 180, 5}, {80, 270, 120}, {0, 359, 0}};
  for (Vec3 c : cases) {
    Quat q = Quat::euler(c);
    EXPECT_TRUE(near(Quat::euler(q.euler_angles()), q)) << c.x << "," << c.y << "," << c.z;
  }
  // Angles come back as positive turns: -90 is reported as 270.
  expect_near(Quat::euler(0, -90, 0).euler_angles(), {0, 270, 0});
  // Gimbal lock keeps the rotation.
  Quat lock = Quat::euler(90, 30, 20);
  // At x = 90 the y and z turns share one axis and cannot be told apart, so just their combined
  // rotation is checked, with a looser tolerance.
  EXPECT_TRUE(near(Quat::euler(lock.euler_angles()), lock, 1e-3f));
}

TEST(Math, LookRotationAndSlerp) {
  expect_near(Quat::look_rotation({1, 0, 0}) * Vec3::forward(), {1, 0, 0});
  expect_near(Quat::look_rotation({0, 0, -1}) * Vec3::up(), {0, 1, 0});
  // Direction and length interpolate apart.
  expect_near(slerp(Vec3{2, 0, 0}, Vec3{0, 0, 4}, 0.5f), Vec3{0.70710678f, 0, 0.70710678f} * 3.0f);
  expect_near(move_towards({0, 0, 0}, {0, 0, 5}, 1), {0, 0, 1});
  // Half a unit is left and the step is 1: the result stops at the target and does not overshoot.
  expect_near(move_towards({0, 0, 4.5f}, {0, 0, 5}, 1), {0, 0, 5});
}

TEST(Placement, WorldValuesThroughTheParentChain) {
  Engine e;
  auto& p = e.create_object("p");
  p.set_local_position({10, 0, 0});
  p.set_local_rotation(Quat::euler(0, 90, 0));
  p.set_local_scale({2, 2, 2});
  auto& c = p.create_child("c");
  c.set_local_position({0, 0, 1});
  // The child's offset of 1 along z is scaled to 2, turned to +x by the parent's 90° and added to
  // 10, which gives 12.
  expect_near(c.position(), {12, 0, 0});
  expect_near(c.forward(), Vec3::right());
  expect_near(c.lossy_scale(), {2, 2, 2});
  expect_near(p.transform_point({0, 0, 1}), {12, 0, 0});
  expect_near(p.inverse_transform_point({12, 0, 0}), {0, 0, 1});
  // Directions are turned but not scaled, so the length stays 1; transform_vector below also
  // applies the scale of 2.
  expect_near(p.transform_direction({0, 0, 1}), {1, 0, 0});
  expect_near(p.inverse_transform_direction({1, 0, 0}), {0, 0, 1});
  expect_near(p.transform_vector({0, 0, 1}), {2, 0, 0});
  // Moving the parent moves the child (cache refreshed).
  p.set_position({0, 0, 0});
  expect_near(c.position(), {2, 0, 0});
  c.set_position({0, 5, 0});
  // The parent now sits at the origin with scale 2, so 5 units up in the world are 2.5 in its
  // space; a turn about y leaves the height alone.
  expect_near(c.local_position(), {0, 2.5f, 0});
  c.set_rotation(Quat::identity());
  expect_near(c.forward(), Vec3::forward());
}

TEST(Placement, ReparentKeepsWorldOrLocal) {
  Engine e;
  auto& a = e.create_object("a");
  a.set_position({5, 0, 0});
  auto& b = e.create_object("b");
  b.set_position({0, 0, 3});
  b.set_rotation(Quat::euler(0, 45, 0));
  auto& obj = e.create_object("obj");
  obj.set_position({1, 1, 1});

  obj.set_parent(&b, true);
  expect_near(obj.position(), {1, 1, 1});
  EXPECT_TRUE(near(obj.rotation(), Quat::identity()));
  EXPECT_EQ(&b.child(0), &obj);

  Vec3 local = obj.local_position();
  obj.set_parent(&a, false);
  expect_near(obj.local_position(), local);
  // With false the local values are kept and the object jumps in the world. The new parent is just
  // moved by 5 along x, so its position simply adds to them.
  expect_near(obj.position(), Vec3{5, 0, 0} + local);
  EXPECT_EQ(b.child_count(), 0u);

  obj.set_parent(nullptr, true);
  expect_near(obj.position(), Vec3{5, 0, 0} + local);
  // An object that loses its parent joins the end of the root list.
  EXPECT_EQ(e.roots().back().get(), &obj);
}

TEST(Placement, ActiveInHierarchyFollowsAncestors) {
  Engine e;
  auto& a = e.create_object("a");
  auto& b = a.create_child("b");
  auto& c = b.create_child("c");
  a.set_active(false);
  EXPECT_FALSE(c.active_in_hierarchy());
  EXPECT_TRUE(c.active_self());
  // Its own flag was still set, so leaving the inactive ancestor is enough to make it active
  // again.
  c.set_parent(nullptr);
  EXPECT_TRUE(c.active_in_hierarchy());
  a.set_active(true);
  b.set_active(false);
  EXPECT_TRUE(a.active_in_hierarchy());
  EXPECT_FALSE(b.active_in_hierarchy());
  b.set_sibling_index(0);
  EXPECT_EQ(b.sibling_index(), 0u);
}
