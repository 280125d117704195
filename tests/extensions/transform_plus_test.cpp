// Placement and hierarchy helpers on a real scene.
#include "extensions/transform_plus.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "platform/engine.hpp"
#include "platform/render.hpp"

using engine::Bounds;
using engine::Vec3;
using Ravelio::Extentions::TransformPlus;

namespace {

void expect_near(Vec3 actual, Vec3 expected) {
  EXPECT_TRUE(engine::near(actual, expected))
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
      << expected.y << ", " << expected.z << ")";
}

TEST(TransformPlus, EditValuesReplacesOnlyGivenCoordinates) {
  using O = std::optional<float>;
  const struct {
    O x, y, z;
    Vec3 expected;
  } cases[] = {
      {{}, {}, {}, {1, 2, 3}},       {{}, 5.0f, {}, {1, 5, 3}},    {9.0f, {}, -1.0f, {9, 2, -1}},
      {0.0f, 0.0f, 0.0f, {0, 0, 0}}, {{}, {}, 7.5f, {1, 2, 7.5f}},
  };
  for (const auto& c : cases) EXPECT_EQ(TransformPlus::EditValues({1, 2, 3}, c.x, c.y, c.z), c.expected);
  EXPECT_EQ(TransformPlus::EditValues({1, 2, 3}), (Vec3{1, 2, 3}));
}

TEST(TransformPlus, MoveEditsTheWorldPositionUnderATransformedParent) {
  engine::Engine e;
  auto& parent = e.create_object("parent");
  parent.set_position({10, 0, 0});
  parent.set_euler_angles({0, 90, 0});
  parent.set_local_scale({2, 2, 2});
  auto& child = parent.create_child("child");
  child.set_position({1, 2, 3});

  TransformPlus::Move(child, std::nullopt, 7.0f);
  expect_near(child.position(), {1, 7, 3});
  TransformPlus::Move(child, -4.0f, std::nullopt, 0.0f);
  expect_near(child.position(), {-4, 7, 0});
  EXPECT_EQ(child.parent(), &parent);
}

TEST(TransformPlus, DestroyChildrenTakesEffectAtTheEndOfTheFrame) {
  engine::Engine e;
  auto& parent = e.create_object("parent");
  engine::Ref<engine::Object> a = parent.create_child("a"), b = parent.create_child("b");
  engine::Ref<engine::Object> grandchild = b->create_child("b1");
  auto& hidden = parent.create_child("hidden");
  hidden.set_active(false);

  TransformPlus::DestroyChildren(parent);
  EXPECT_EQ(parent.child_count(), 3u);  // still there for the rest of the frame
  EXPECT_TRUE(a.alive());
  e.tick(0.02f);
  EXPECT_EQ(parent.child_count(), 0u);
  EXPECT_FALSE(a.alive());
  EXPECT_FALSE(b.alive());
  EXPECT_FALSE(grandchild.alive());
  EXPECT_TRUE(parent.active_in_hierarchy());

  TransformPlus::DestroyChildren(parent);  // no children: nothing to do
  e.tick(0.02f);

  auto tmpl = engine::Object::make_template("template");
  tmpl->create_child("x");
  EXPECT_THROW(TransformPlus::DestroyChildren(*tmpl), std::invalid_argument);
}

// GetBounds with the general renderer type, as the crowd uses it; each renderer's box is its unit
// cube (extents 0.5) placed by its object.
TEST(TransformPlus, GetBoundsStartsAtTheFirstChildAndEnclosesActiveRenderers) {
  engine::Engine e;

  auto& lone = e.create_object("lone");
  lone.set_position({3, 4, 5});
  Bounds b = TransformPlus::GetBounds<engine::Renderer>(lone);
  EXPECT_EQ(b.center, (Vec3{3, 4, 5}));
  EXPECT_EQ(b.extents, Vec3::zero());

  // Without renderers, the box is a point on the first child, not on the parent.
  auto& crowd = e.create_object("crowd");
  crowd.set_position({0, 0, 0});
  auto& first = crowd.create_child("first");
  first.set_position({10, 0, 0});
  b = TransformPlus::GetBounds<engine::Renderer>(crowd);
  EXPECT_EQ(b.center, (Vec3{10, 0, 0}));
  EXPECT_EQ(b.extents, Vec3::zero());

  // Renderers on the parent and its active descendants (at any depth), of any renderer kind; the
  // start point stays in the box even where no renderer covers it.
  auto& deep = first.create_child("deep");
  deep.set_position({10, 0, 20});
  deep.add_component<engine::MeshRenderer>("cube");
  crowd.add_component<engine::SpriteRenderer>("dot");
  auto& off = crowd.create_child("off");
  off.set_position({-50, 0, 0});
  off.add_component<engine::MeshRenderer>("cube");
  off.set_active(false);
  auto& disabled = crowd.create_child("disabled renderer");
  disabled.set_position({0, 6, 0});
  disabled.add_component<engine::MeshRenderer>("cube").set_enabled(false);

  b = TransformPlus::GetBounds<engine::Renderer>(crowd);
  expect_near(b.min(), {-0.5f, -0.5f, -0.5f});
  expect_near(b.max(), {10.5f, 6.5f, 20.5f});

  // Only the requested type counts.
  b = TransformPlus::GetBounds<engine::SpriteRenderer>(crowd);
  expect_near(b.min(), {-0.5f, -0.5f, -0.5f});
  expect_near(b.max(), {10, 0.5f, 0.5f});
}

}  // namespace
