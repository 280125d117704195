/*
 * Fills the HUD from the stored data at start, then animates the settings controls between two
 * fixed layouts on request. Scene references go through authored, and rect_of adds the
 * RectTransform lookup, so a badly wired scene fails with the field's name instead of a null
 * dereference. ToggleSettings gathers its targets first and then hands each to move_anchored.
 */
#include "core/ui_manager.hpp"

#include <stdexcept>
#include <string>

#include "core/game_data.hpp"
#include "platform/tween.hpp"

namespace Ravelio::Main {

namespace {
constexpr int kGameScene = 1;

template <class T>
T& authored(const engine::Ref<T>& ref, const char* field) {
  if (!ref) throw std::runtime_error(std::string("UIManager.") + field + " is not set");
  return *ref;
}

engine::RectTransform& rect_of(engine::Object& object, const char* field) {
  auto* rect = object.get_component<engine::RectTransform>();
  if (!rect) throw std::runtime_error(std::string("UIManager.") + field + " has no RectTransform");
  return *rect;
}

void move_anchored(engine::Engine& e, engine::RectTransform& rect, engine::Vec2 to, engine::Ease ease) {
  // Not snapped to whole pixels: the position follows the ease continuously.
  engine::tweens(e)
      .to(
          rect, [](engine::RectTransform& r) { return r.anchored_position(); },
          [](engine::RectTransform& r, engine::Vec2 p) { r.set_anchored_position(p); }, to,
          UIManager::kSettingsTweenSeconds)
      .set_ease(ease);
}
}  // namespace

void UIManager::on_start() {
  GameData& data = require(CORE::DATA, "DATA");
  authored(soundToggle, "soundToggle").set_is_on(data.Sound());
  authored(vibrationToggle, "vibrationToggle").set_is_on(data.Vibration());
  authored(fpsToggle, "fpsToggle").set_is_on(data.FPS());
  authored(fpsPanel, "fpsPanel").set_active(data.FPS());
  authored(moneyText, "moneyText").set_text(std::to_string(data.Money()));
}

void UIManager::ToggleSettings(bool toggle) {
  engine::Engine& e = *engine();
  // OutBack runs a little past the open position and settles; InBack draws back before folding.
  engine::Ease ease = toggle ? engine::Ease::OutBack : engine::Ease::InBack;
  struct Target {
    engine::RectTransform& rect;
    engine::Vec2 open, closed;
  };
  // Every lookup happens while this array is built, so a missing reference throws before any tween
  // has started. Closed, the three toggles share the point (95, -95); opening sends the sound
  // toggle 65 right and 115 down from there, and the panel 300 down.
  Target targets[] = {
      {rect_of(authored(soundToggle, "soundToggle").object(), "soundToggle"), {160, -210}, {95, -95}},
      {rect_of(authored(vibrationToggle, "vibrationToggle").object(), "vibrationToggle"), {95, -325}, {95, -95}},
      {rect_of(authored(fpsToggle, "fpsToggle").object(), "fpsToggle"), {160, -440}, {95, -95}},
      {rect_of(authored(fpsPanel, "fpsPanel"), "fpsPanel"), {150, -600}, {150, -300}},
  };
  for (auto& t : targets) move_anchored(e, t.rect, toggle ? t.open : t.closed, ease);
}

void UIManager::ResetGame() { engine()->load_scene(kGameScene); }

}  // namespace Ravelio::Main
