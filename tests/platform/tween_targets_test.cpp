// Tweens of user-interface and rendering state, through the real tween service.
#include "platform/tween_targets.hpp"

#include <gtest/gtest.h>

using engine::Color;
using engine::Engine;
using engine::Object;
using engine::Tweens;
using engine::Vec2;

namespace {
void run(Engine& e, float seconds) {
  // Adding 0.5 before the cast rounds to the nearest frame: 0.6 s gives 30 ticks even if the float
  // division lands just under 30, where plain truncation would run 29.
  for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) e.tick(0.02f);
}
}  // namespace

TEST(TweenTargets, GraphicColourFillAndAnchoredPosition) {
  Engine e;
  auto& tw = engine::tweens(e);
  Object& canvas = e.create_object("Canvas");
  canvas.add_component<engine::Canvas>();
  Object& panel = engine::create_ui_object(canvas, "fpsPanel", {300, 100});
  auto& rect = *panel.get_component<engine::RectTransform>();
  rect.set_anchored_position({150, -300});
  auto& text = panel.add_component<engine::Text>("+3$");
  auto& bar = engine::create_ui_object(canvas, "bar").add_component<engine::Image>();
  // Starting empty means the later check for 1 can pass only if the tween wrote to the image.
  bar.set_fill_amount(0);

  Color faded{73 / 255.f, 185 / 255.f, 0, 0};
  engine::tween_color(tw, text, faded, 1.2f).set_ease(engine::Ease::Linear);
  engine::tween_fill_amount(tw, bar, 1.5f, 0.15f);  // the image clamps what it is given
  engine::tween_anchored_position(tw, rect, {150, -600}, 0.3f).set_ease(engine::Ease::OutBack);
  // Frame 30 is halfway through the 1.2 s linear fade, so alpha has gone from 1 to 0.5, while the
  // two shorter tweens have already ended on their final values.
  run(e, 0.6f);
  EXPECT_NEAR(text.color().a, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(bar.fill_amount(), 1);
  EXPECT_FLOAT_EQ(rect.anchored_position().y, -600);
  run(e, 0.6f);
  EXPECT_EQ(text.color(), faded);
  EXPECT_EQ(tw.count(), 0);
}

TEST(TweenTargets, MaterialPropertiesAndBlendWeightsByNameAndIndex) {
  Engine e;
  auto& tw = engine::tweens(e);
  Object& strip = e.create_object("strip");
  auto& r = strip.add_component<engine::MeshRenderer>();
  auto shared = std::make_shared<engine::Material>("Strip");
  r.set_shared_material(shared);
  // Index 1 is "open"; its weight starts at 100 so that the tween down to 0 is visible.
  auto& mesh = strip.add_component<engine::SkinnedMeshRenderer>(std::vector<std::string>{"charge", "open"});
  mesh.set_blend_shape_weight(1, 100);

  engine::tween_material_float(tw, r, "_SpeedMultiplier", 2, 0.1f);
  engine::tween_material_color(tw, r, "_Positive_Color", Color::green(), 0.1f);
  engine::tween_material_color(tw, r, Color::red(), 0.1f);
  engine::tween_blend_shape_weight(tw, mesh, 1, 0, 0.1f);
  run(e, 0.1f);
  EXPECT_FLOAT_EQ(r.material()->get_float("_SpeedMultiplier"), 2);
  EXPECT_EQ(r.material()->get_color("_Positive_Color"), Color::green());
  EXPECT_EQ(r.material()->color(), Color::red());
  EXPECT_EQ(shared->color(), Color::white());  // the renderer's own copy was tweened
  EXPECT_FLOAT_EQ(mesh.get_blend_shape_weight(1), 0);
  // The service holds what the helpers keep per running tween, such as a property name, so it must
  // be empty once they complete.
  EXPECT_EQ(e.service<engine::detail::TweenTargetContexts>().size(), 0u);

  // A tween whose renderer is destroyed ends silently, and its kept name goes with it.
  engine::tween_blend_shape_weight(tw, mesh, 1, 50, 1);
  e.destroy(strip);
  run(e, 0.1f);
  // The tween lasts 1 s and only 0.1 s has run, so a count of zero comes from the destruction, not
  // from normal completion.
  EXPECT_EQ(tw.count(), 0);
  EXPECT_EQ(e.service<engine::detail::TweenTargetContexts>().size(), 0u);
}

TEST(TweenTargets, StoppingByTargetStopsTheHelpersTweens) {
  Engine e;
  auto& tw = engine::tweens(e);
  auto& img = e.create_object("icon").add_component<engine::Image>();
  img.set_fill_amount(0);
  engine::tween_fill_amount(tw, img, 1, 1);
  run(e, 0.2f);
  // The helper files its tween under the component itself, so stopping by that component finds
  // exactly one.
  EXPECT_EQ(tw.stop(img), 1);
  float at = img.fill_amount();
  run(e, 0.2f);
  EXPECT_FLOAT_EQ(img.fill_amount(), at);
  // Without this check, a tween that never moved the fill from 0 would also pass the equality
  // above.
  EXPECT_GT(at, 0);
}
