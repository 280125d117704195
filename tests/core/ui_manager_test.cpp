// HUD, settings panel, effects registry, holders and the frame-rate readout.
#include "game_scene_fixture.hpp"

#include "core/fps_display.hpp"
#include "core/sdk.hpp"
#include "platform/ui.hpp"

using namespace Ravelio::Main;

namespace {
engine::Vec2 anchored(const engine::Ref<engine::Object>& o) {
  return o->get_component<engine::RectTransform>()->anchored_position();
}
// A toggle is a component, so its position is reached through the object that it sits on.
engine::Vec2 anchored(const engine::Ref<engine::Toggle>& t) {
  return t->object().get_component<engine::RectTransform>()->anchored_position();
}
// The tolerance takes up the float rounding left at the end of an animation.
void expect_at(engine::Vec2 p, float x, float y) {
  EXPECT_NEAR(p.x, x, 1e-3f);
  EXPECT_NEAR(p.y, y, 1e-3f);
}
}  // namespace

TEST_F(GameSceneTest, SettingsPanelFansOutAndFoldsIn) {
  load();
  expect_at(anchored(ui().fpsPanel), 150, -300);
  ui().ToggleSettings(true);
  for (int i = 0; i < 14; ++i) e->tick(kFrame);  // 0.28 s: still on its way
  // The easing may run past the target of -600, so the bound leaves 20 units of room for the
  // overshoot.
  EXPECT_GT(anchored(ui().fpsPanel).y, -620);
  EXPECT_NE(anchored(ui().fpsPanel).y, -600);
  e->tick(kFrame);  // 0.3 s
  expect_at(anchored(ui().fpsPanel), 150, -600);
  expect_at(anchored(ui().soundToggle), 160, -210);
  expect_at(anchored(ui().vibrationToggle), 95, -325);
  expect_at(anchored(ui().fpsToggle), 160, -440);
  ui().ToggleSettings(false);
  for (int i = 0; i < 15; ++i) e->tick(kFrame);
  expect_at(anchored(ui().fpsPanel), 150, -300);
  // The list holds pointers so that the Refs themselves are not copied. Folded in, the three
  // toggles share one position.
  for (auto* t : {&ui().soundToggle, &ui().vibrationToggle, &ui().fpsToggle}) expect_at(anchored(*t), 95, -95);
}

TEST_F(GameSceneTest, OpeningOvershootsWithOutBack) {
  load();
  ui().ToggleSettings(true);
  float lowest = 0;
  for (int i = 0; i < 15; ++i) {
    e->tick(kFrame);
    // Opening moves the panel down from -300 to -600, so an overshoot shows as a minimum below the
    // target. The half unit in the final check keeps rounding from passing for one.
    lowest = std::min(lowest, anchored(ui().fpsPanel).y);
  }
  EXPECT_LT(lowest, -600.5f);
}

TEST_F(GameSceneTest, StoredSettingsShowInTheTogglesAfterALoad) {
  store_before_start("FPS", 0);
  store_before_start("Vibration", 0);
  load();
  EXPECT_FALSE(ui().fpsToggle->is_on());
  EXPECT_FALSE(ui().fpsPanel->active_self());
  EXPECT_FALSE(ui().vibrationToggle->is_on());
  // Nothing was stored for sound, so its toggle shows the default, which is on.
  EXPECT_TRUE(ui().soundToggle->is_on());
  // The store is changed behind the panel's back; the reload is what brings the new value into the
  // toggle and the panel.
  store().set_int("FPS", 1);
  ui().ResetGame();
  e->tick(kFrame);
  e->tick(kFrame);
  EXPECT_TRUE(ui().fpsToggle->is_on());
  EXPECT_TRUE(ui().fpsPanel->active_self());
}

TEST_F(GameSceneTest, EffectsRegistryHoldsEveryFeedbackByName) {
  load();
  auto& fx = *CORE::FX;
  for (const char* name : Ravelio::Content::kFeedbackNames) EXPECT_EQ(fx.List().count(name), 1u) << name;
  fx.Play("Rigid");
  EXPECT_EQ(plays("Rigid"), 1u);
  EXPECT_THROW(fx.Play("Nope"), std::runtime_error);
  // Equal addresses show that UpdateList hands back the registry's own list, not a copy.
  EXPECT_EQ(&fx.UpdateList(), &fx.List());
}

TEST(EffectsRegistry, DuplicateNamesStopRegistrationAtTheSecond) {
  engine::Engine e;
  auto& root = e.create_object("FX");
  root.create_child("A").add_component<engine::FeedbackPlayer>();
  root.create_child("Rigid").add_component<engine::FeedbackPlayer>();
  auto& hidden = root.create_child("Hidden");
  // The child is made inactive before its player is added, so the player is never active when the
  // registry looks for players.
  hidden.set_active(false);
  hidden.add_component<engine::FeedbackPlayer>();
  root.create_child("Rigid").add_component<engine::FeedbackPlayer>();
  root.create_child("Z").add_component<engine::FeedbackPlayer>();
  engine::log::Capture cap;
  // The manager is added last because it registers the children that exist at that moment. It
  // takes A and the first Rigid, skips Hidden, and stops at the second Rigid before reaching Z.
  auto& fx = root.add_component<FXManager>();
  EXPECT_TRUE(cap.has(engine::log::Level::Error, "two feedback players are named \"Rigid\""));
  EXPECT_EQ(fx.List().size(), 2u);  // A, Rigid; the inactive one and those after the fault are not
  EXPECT_EQ(fx.List().count("Z"), 0u);
}

TEST_F(GameSceneTest, FirstDebuggerEverStaysRegistered) {
  load();
  engine::Ref<Debugger> first = CORE::DEBUG;
  ASSERT_TRUE(first);
  auto* sdk = CORE::SDK.get();
  ASSERT_NE(sdk, nullptr);
  ui().ResetGame();
  e->tick(kFrame);
  EXPECT_FALSE(CORE::DEBUG);  // the first one died with its scene and was not replaced
  // The slot tests false once its object is gone but keeps the id, which is how the test tells a
  // dead first debugger from a slot that was cleared or refilled.
  EXPECT_EQ(CORE::DEBUG.id(), first.id());
  EXPECT_TRUE(CORE::SDK);
  EXPECT_NE(CORE::SDK.get(), nullptr);
}

TEST(FPSDisplay, SmoothedReadout) {
  engine::Engine e;
  auto& o = e.create_object("fps");
  auto& text = o.add_component<engine::Text>();
  auto& fps = o.add_component<Ravelio::Tools::FPSDisplay>();
  fps.fpsText = &text;
  EXPECT_EQ(e.time().target_frame_rate, 300);
  e.tick(0.0167f);
  // Each frame moves deltaTime a tenth of the way to the frame time, starting from 0: 0.0167 * 0.1
  // = 0.00167.
  EXPECT_NEAR(fps.deltaTime, 0.00167f, 1e-6f);  // the first frames read low
  // After 400 more frames the remaining gap, a factor of 0.9 per frame, is negligible: 16.7 ms
  // rounds to 17 and 1 / 0.0167 gives 59.9.
  for (int i = 0; i < 400; ++i) e.tick(0.0167f);
  EXPECT_EQ(text.text(), "17ms\n59.9 FPS");
  e.time().time_scale = 0;  // unscaled time
  // Had the readout used scaled time, this frame would count as 0 and pull deltaTime down to about
  // 0.015, showing 15ms.
  e.tick(0.0167f);
  EXPECT_EQ(text.text(), "17ms\n59.9 FPS");
}
