#pragma once
// HandController: a hand-evolve gate on the track. It gains experience from battery pieces (AddXp)
// and from lightning (LightingAddXp, at most once per 0.2 s), fills its hand model's blend shape and
// its bar, and rises one hand level each time the charge reaches its level's limit (in the
// completion step of the 0.15 s fill tween), up to level 5. A gate that has risen is collectable.
//
// Reads handEvolveLimit and stackHandIcons of the game data (six entries, limits above 0). A table
// that is short or a limit of 0 or below is logged as a data error naming the gate and the table;
// the gate then stops rising instead of looping or reading past the table.
#include <string>
#include <string_view>

#include "core/hand.hpp"
#include "level/level_object.hpp"
#include "platform/engine.hpp"
#include "platform/json_record.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace Ravelio {

class HandController : public Main::HandGate, public Tools::LevelEditor::ILevelObject {
  ENGINE_COMPONENT(HandController)
 public:
  struct ParameterData {
    int machineID = 0;
    ENGINE_JSON_FIELDS(ParameterData, machineID)
  };

  engine::Ref<engine::Object> screwTargetMoveTR;  ///< where arriving battery pieces end
  engine::Ref<engine::Object> particleTR;         ///< where the smoke is spawned
  engine::Ref<engine::Object> particle;           ///< smoke template
  engine::Ref<engine::Object> gatHit;             ///< hit effect template
  engine::Ref<engine::SkinnedMeshRenderer> mesh;  ///< blend shape 0 shows the charge, 0..100
  float batteryAmaount = 0;                       ///< experience in the current level
  float totalBatteryAmaount = 0;
  float particleTimer = 0;  ///< seconds since the last hit effect
  float timer = 0;          ///< seconds since the last lightning experience that counted
  int level = 0;            ///< hand level 0..5
  bool isCanCollectable = false;
  engine::Ref<engine::Text> text_ExtraGearCount;
  engine::Ref<engine::Text> text_currentLvText;  ///< level + 1
  engine::Ref<engine::Text> text_targetLvText;   ///< level + 2
  engine::Ref<engine::Image> image_CurrentGear;  ///< its parent is the icon group
  engine::Ref<engine::Image> image_FillAmaount;  ///< the charge bar
  ParameterData Data;

  HandController() = default;
  HandController(const HandController&) = default;

  /// Experience from a battery piece: smoke, then a 0.15 s fill tween whose completion checks levels.
  void AddXp(float xp) override;
  [[nodiscard]] engine::Object* PieceTarget() const override { return screwTargetMoveTR.get(); }
  /// Experience from lightning; dropped when the last one counted less than 0.2 s ago.
  void LightingAddXp(float xp);
  /// The hit effect at a world position (at most one per 0.2 s), 0.4 up and 0.7 back.
  void CreateParticle(float x, float y, float z);
  /// The smoke effect at particleTR.
  void CreateSmoke();

  [[nodiscard]] std::string SaveParameters() const override;
  void LoadParameters(std::string_view json) override;

  void on_start() override;
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override;

 private:
  void LevelUpCheck();
  void ShowIcon();                        // image_CurrentGear ← stackHandIcons[level]
  [[nodiscard]] float FillRatio() const;  // batteryAmaount / handEvolveLimit[level], 0 when unusable
  [[nodiscard]] bool LimitsUsable(int forLevel) const;  // logs a data error the first time it fails
  mutable bool limitErrorReported_ = false;
};

}  // namespace Ravelio
