// Materials and their copies, renderer bounds, blend shapes, line points and particle effects.
#include "platform/render.hpp"

#include <gtest/gtest.h>

#include <memory>

using engine::Bounds;
using engine::Color;
using engine::Engine;
using engine::LineRenderer;
using engine::Material;
using engine::MeshRenderer;
using engine::Object;
using engine::ParticleSystem;
using engine::Quat;
using engine::SkinnedMeshRenderer;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {
// Compares each axis on its own with a tolerance, since rotation and scaling leave rounding errors
// that an exact comparison would trip over.
void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Material, PropertiesDefaultsAndIndependentCopies) {
  Material m("Lightning");
  EXPECT_EQ(m.color(), Color::white());
  // A property that was not set reads as zero, and the vector below as all zeros; the colour and
  // the texture scale start at white and one instead.
  EXPECT_FLOAT_EQ(m.get_float("_SpeedMultiplier"), 0);
  EXPECT_EQ(m.get_vector("_Tiling"), Vec4{});
  EXPECT_EQ(m.main_texture_scale(), (Vec2{1, 1}));
  EXPECT_EQ(m.main_texture_offset(), (Vec2{0, 0}));

  m.set_float("_SpeedMultiplier", 2);
  m.set_vector("_Tiling", {1, -1, 0, 0});
  m.set_color("_Positive_Color", Color::green());
  m.set_main_texture_scale({5, 1});
  m.set_texture_offset("_MainTex", {0.25f, 1});
  // Colours and vectors are one kind of property, as in shaders.
  EXPECT_EQ(m.get_vector("_Positive_Color"), (Vec4{0, 1, 0, 1}));
  // Set through the main-texture call and read by name: both reach the same entry. The offset goes
  // the other way, set by name here and read through the main-texture call at the end.
  EXPECT_EQ(m.get_texture_scale("_MainTex"), (Vec2{5, 1}));

  // The copy takes over the properties set so far; from here on a write to one must not show in
  // the other.
  Material copy(m);
  copy.set_float("_SpeedMultiplier", -3);
  copy.set_main_texture_scale({2, 2});
  // Without a name, set_color writes the main colour. Only the copy turns green, while m stays
  // white.
  copy.set_color(copy.get_color("_Positive_Color"));
  EXPECT_FLOAT_EQ(m.get_float("_SpeedMultiplier"), 2);
  EXPECT_EQ(m.main_texture_scale(), (Vec2{5, 1}));
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_EQ(copy.color(), Color::green());
  EXPECT_EQ(copy.main_texture_offset(), (Vec2{0.25f, 1}));
}

TEST(Renderer, OwnMaterialIsACopyMadeOnceAndSharedOnesStayUntouched) {
  Engine e;
  auto shared = std::make_shared<Material>("Strip");
  auto& a = e.create_object("a").add_component<MeshRenderer>();
  auto& b = e.create_object("b").add_component<MeshRenderer>();
  a.set_shared_material(shared);
  b.set_shared_material(shared);

  // The first call makes the copy and puts it in place of the shared material, for this renderer
  // only.
  auto own = a.material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name(), "Strip (Instance)");
  EXPECT_EQ(a.material(), own);         // made on first use only
  EXPECT_EQ(a.shared_material(), own);  // the renderer now draws with its own copy
  own->set_color(Color::red());
  EXPECT_EQ(shared->color(), Color::white());
  // b has not asked for its own material, so it still draws with the shared one, untouched by a's
  // red.
  EXPECT_EQ(b.shared_material(), shared);

  // A given material is taken as the renderer's own; no further copy.
  auto given = std::make_shared<Material>(*shared);
  b.set_material(given);
  EXPECT_EQ(b.material(), given);
  EXPECT_TRUE(b.owns_material());
}

TEST(Renderer, TemplateCopiesMakeTheirOwnMaterial) {
  Engine e;
  auto tpl = Object::make_template("Beam");
  auto& line = tpl->add_component<LineRenderer>();
  line.set_shared_material(std::make_shared<Material>("Line"));
  auto tpl_own = line.material();  // the template's own copy

  auto* c1 = e.instantiate(*tpl).get_component<LineRenderer>();
  auto* c2 = e.instantiate(*tpl).get_component<LineRenderer>();
  // A copy starts with the template's own material as a shared one. Ownership is not carried over,
  // so the first material() call makes a new copy; otherwise moving the offset on c1 would also
  // move it on c2 and the template.
  EXPECT_EQ(c1->shared_material(), tpl_own);
  c1->material()->set_main_texture_offset({0.3f, 1});
  EXPECT_NE(c1->material(), c2->material());
  EXPECT_EQ(c2->material()->main_texture_offset(), (Vec2{0, 0}));
  EXPECT_EQ(tpl_own->main_texture_offset(), (Vec2{0, 0}));
}

TEST(Renderer, BoundsAreTheWorldBoxOfTheLocalBox) {
  Engine e;
  Object& parent = e.create_object("parent");
  parent.set_position({10, 0, 0});
  parent.set_local_scale({2, 2, 2});
  Object& o = parent.create_child("cube");
  o.set_local_position({0, 1, 0});
  o.set_local_rotation(Quat::euler(0, 45, 0));
  auto& r = o.add_component<MeshRenderer>("cube");
  // The local offset of 1 in y is doubled by the parent's scale and added to its position, giving
  // (10, 2, 0). The extents are about 1.414 in x and z, where the turned cube shows its diagonal,
  // and 0.5 * 2 = 1 in y, the axis of the turn.
  Bounds b = r.bounds();
  float half = 2 * std::sqrt(2.0f) * 0.5f;  // a unit cube turned 45 degrees, scaled by 2
  expect_near(b.center, {10, 2, 0});
  expect_near(b.extents, {half, 1, half});

  // The box centre is turned and scaled with the object: (0, 0, 1) turns to about (0.707, 0,
  // 0.707), doubles to (1.414, 0, 1.414), and added to (10, 2, 0) gives (11.414, 2, 1.414).
  r.set_local_bounds({{0, 0, 1}, {0.5f, 0.5f, 0.5f}});
  expect_near(r.bounds().center,
              {10 + 2 * std::sin(45 * engine::kDeg2Rad), 2, 2 * std::cos(45 * engine::kDeg2Rad)});
}

TEST(LineRenderer, PointsAndBoundsInWorldOrLocalSpace) {
  Engine e;
  Object& o = e.create_object("beam");
  o.set_position({0, 0, 5});
  auto& line = o.add_component<LineRenderer>();
  EXPECT_EQ(line.bounds().size(), Vec3{});  // no points: a point at the object
  line.set_position_count(2);
  line.set_position(0, {0, 0, 0});
  line.set_position(1, {0, 0, 10});
  line.start_width = line.end_width = 0;
  // In world space the object's own z of 5 is not added: the middle of 0 and 10 is 5.
  expect_near(line.bounds().center, {0, 0, 5});
  // The same points now count from the object, so the middle moves to 5 + 5 = 10.
  line.use_world_space = false;
  expect_near(line.bounds().center, {0, 0, 10});
  engine::log::Capture logs;
  // With two points the last index is 1. A bad index is logged and does not lengthen the line.
  line.set_position(2, {});
  EXPECT_EQ(line.position_count(), 2);
  EXPECT_TRUE(logs.has(engine::log::Level::Error, "index 2 out of range"));
}

TEST(SkinnedMeshRenderer, BlendShapeWeightsByIndex) {
  Engine e;
  auto& mesh =
      e.create_object("gate").add_component<SkinnedMeshRenderer>(std::vector<std::string>{"charge", "open"});
  EXPECT_EQ(mesh.blend_shape_count(), 2);
  EXPECT_EQ(mesh.blend_shape_index("open"), 1);
  mesh.set_blend_shape_weight(0, 37.5f);
  EXPECT_FLOAT_EQ(mesh.get_blend_shape_weight(0), 37.5f);
  EXPECT_FLOAT_EQ(mesh.get_blend_shape_weight(1), 0);
  engine::log::Capture logs;
  mesh.set_blend_shape_weight(2, 1);
  EXPECT_FLOAT_EQ(mesh.get_blend_shape_weight(-1), 0);
  // One error from the write to index 2 and one from the read of index -1, which still returns 0.
  EXPECT_EQ(logs.count(engine::log::Level::Error, "out of range"), 2u);
}

TEST(ParticleSystem, NonLoopingSystemsStopPlayingAfterDurationAndLifetime) {
  Engine e;
  Object& fx = e.create_object("smoke");
  auto& ps = fx.add_component<ParticleSystem>(0.5f);
  ps.start_lifetime = 0.2f;
  EXPECT_TRUE(ps.is_playing());  // plays when enabled (play_on_awake)
  int frames = 0;
  // The cap turns a system that does not end into a failed count instead of a hang.
  while (ps.is_playing() && frames < 1000) {
    e.tick(0.02f);
    ++frames;
  }
  // Emission lasts 0.5 s and the last particles live another 0.2 s; 0.7 / 0.02 = 35 frames.
  EXPECT_EQ(frames, 35);  // 0.7 s
  EXPECT_FALSE(ps.is_emitting());

  ps.play();
  // Enabling the component was the first play.
  EXPECT_EQ(ps.play_count(), 2);
  ps.play();  // already playing: no restart
  EXPECT_EQ(ps.play_count(), 2);
  fx.set_active(false);  // a pooled effect put away stops
  EXPECT_FALSE(ps.is_playing());
  // play_on_awake is still set, so activating the object starts the effect again.
  fx.set_active(true);
  EXPECT_TRUE(ps.is_playing());
}

TEST(ParticleSystem, LoopingPlaysUntilStoppedAndPlayReachesChildren) {
  Engine e;
  Object& root = e.create_object("burst");
  auto& ps = root.add_component<ParticleSystem>(0.1f, true);
  ps.play_on_awake = false;
  // The system began to play when it was added, before the flag was cleared, so it also has to be
  // stopped.
  ps.stop();
  Object& child = root.create_child("sparks");
  auto& sparks = child.add_component<ParticleSystem>();
  sparks.play_on_awake = false;
  sparks.stop();
  // Called on the root only; the child starts although its own play_on_awake is off.
  ps.play();
  EXPECT_TRUE(sparks.is_playing());
  // Two seconds of play, many times the root's duration of 0.1 s, so only looping can keep it
  // going.
  for (int i = 0; i < 100; ++i) e.tick(0.02f);
  EXPECT_TRUE(ps.is_playing());
  EXPECT_TRUE(ps.is_emitting());
  EXPECT_FALSE(sparks.is_playing());  // one second of its own, over by now
  ps.stop();
  EXPECT_FALSE(ps.is_playing());
}
