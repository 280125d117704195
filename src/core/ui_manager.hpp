#pragma once
// UIManager: the HUD (level and money texts, game and success panels) and the settings panel with
// its sound, vibration and frame-rate toggles. The fields are authored with the scene.
#include "core/core.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Main {

class UIManager : public engine::Component {
  ENGINE_COMPONENT(UIManager)
 public:
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> moneyText;
  engine::Ref<engine::Object> panelGame;    ///< in-game HUD; floating money texts go under it
  engine::Ref<engine::Object> sucsessGame;  ///< the success panel
  // Authored privately with the scene (public here so that the scene can wire them).
  engine::Ref<engine::Object> fpsPanel;
  engine::Ref<engine::Toggle> soundToggle;
  engine::Ref<engine::Toggle> vibrationToggle;
  engine::Ref<engine::Toggle> fpsToggle;

  /// Seconds the settings controls take to fan out or fold.
  static constexpr float kSettingsTweenSeconds = 0.3f;

  /// Opens (true) or closes (false) the settings panel: four anchored-position tweens.
  void ToggleSettings(bool toggle);
  /// Loads the game scene (index 1) again.
  void ResetGame();

  void on_create() override { CORE::UI = this; }
  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(levelText, moneyText, panelGame, sucsessGame, fpsPanel, soundToggle, vibrationToggle, fpsToggle);
  }
};

}  // namespace Ravelio::Main
