#pragma once
// SpeedModifier: a floor strip that changes the hand's speed while the hand runs over it. A level
// object: its parameters (`Data`) come from the level file.
//
// Before the first frame the strip lies down on the floor (world y 0.175, x and z kept) and paints its
// renderer's own copy of the first material by the sign of the multiplier: "_SpeedMultiplier" is the
// multiplier, "_Tiling" is (1, 1, 0, 0) for a positive one and (1, -1, 0, 0) otherwise (the arrows
// point backwards), and the main colour is the material's own "_Positive_Color" or "_Negative_Color".
// A multiplier greater than 0 counts as positive, 0 and below as negative.
//
// The hand reads `Data.Multiplier` when it runs onto the strip: a positive m multiplies its base speed
// by m, a negative one divides it by |m| (ModifiedSpeed). A multiplier of 0 has no finite speed: the
// hand keeps its base speed. Such a value is a data fault, reported twice so it cannot go unseen:
// LoadParameters applies the text and then throws a DataError naming "Multiplier" (the loader logs it
// with the file and record), and the strip's set-up logs a warning naming the modifier and its place.
// A missing ModifierRenderer is a scene error: the set-up places the strip and then ends with an error.
#include <string>
#include <string_view>

#include "level/level_object.hpp"
#include "level/level_object_limits.hpp"
#include "platform/engine.hpp"
#include "platform/json_record.hpp"
#include "platform/render.hpp"

namespace Ravelio {

class SpeedModifier : public engine::Component,
                      public Tools::LevelEditor::ILevelObject,
                      public Tools::LevelEditor::ILevelObjectLimits {
  ENGINE_COMPONENT(SpeedModifier)
 public:
  struct ParameterData {
    float Multiplier = 1;  ///< > 0 speeds the hand up, < 0 slows it down
    ENGINE_JSON_FIELDS(ParameterData, Multiplier)
    bool operator==(const ParameterData&) const = default;
  };

  /// World height of every strip (just above the floor).
  static constexpr float kFloorHeight = 0.175f;

  SpeedModifier() = default;
  SpeedModifier(const SpeedModifier&) = default;

  engine::Ref<engine::MeshRenderer> ModifierRenderer;  ///< the strip's renderer
  ParameterData Data;

  /// `Data` as indented JSON text.
  [[nodiscard]] std::string SaveParameters() const override { return engine::json::write(Data); }
  /// Overwrites the members of `Data` present in `json`; throws DataError for a bad member (the good
  /// ones applied) and, after applying it, for a multiplier of 0 (field "Multiplier").
  void LoadParameters(std::string_view json) override;
  /// Multiplier: not 0.
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterLimit> ParameterLimits() const override;
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterType> ParameterTypes() const override {
    return Tools::LevelEditor::ParameterTypesOf<ParameterData>();
  }

  /// Sets the strip's world y to kFloorHeight, keeping x and z (also for the designers' tools).
  void SnapToFloor();
  /// Whether the multiplier counts as positive (> 0).
  [[nodiscard]] bool IsPositive() const { return Data.Multiplier > 0; }
  /// The hand's speed on the strip for a hand of `baseSpeed` (units per second): baseSpeed × m for
  /// m > 0, baseSpeed / -m for m < 0, and baseSpeed for the faulty m = 0.
  [[nodiscard]] float ModifiedSpeed(float baseSpeed) const;

  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(ModifierRenderer); }

 private:
  void Paint();
  [[nodiscard]] std::string who() const;
};

}  // namespace Ravelio
