#pragma once
// BatteryController: a battery station. Every accepted lightning hit (at most one per 0.2 s) adds the
// hand's power to the charge, which drains every second by the level's stamina value. The station
// rises through four box levels (0..3) when the charge reaches the level's threshold, keeping the
// charge above it plus 20 % of the threshold, and drops a level when the charge runs out (the lower
// level starts full). While charged it spawns battery pieces into its slots, one per spawning cycle
// (the level's spawn rate, in seconds); full slots, or the hand coming within 1.5 units, send the
// waiting pieces off to the hand-evolve gate ahead (the hand's pass adds 1 to their level).
//
// A level object: `Data` is read and written as JSON by LoadParameters / SaveParameters.
//
// Data limits. The three arrays need four entries (levels 0..3); every batteryEvolveValue and
// batterySpawnRate entry must be above 0. LoadParameters refuses a bad array as a whole (the previous
// one stays) and throws an engine::DataError naming it ("batterySpawnRate[2]"). Before its first
// frame the station also checks what it was authored with: four piece and four box templates (boxes
// laid out as below), at least one slot, the charge bar and a box shown; a fault is logged as a data
// error naming the station and the field, and the station then stays idle (hits do nothing). A
// batteryLevel outside 0..3 is clamped and a negative index set to 0, each with a logged error.
//
// Box layout: child 0 the body (a SkinnedMeshRenderer, blend shape 0) whose child 0 is the spinner;
// child 1 the spawn point of pieces; child 2 the flap. A box template that is an object of the
// station itself (the box shown at the start) is shown again as it is; every other box template is
// copied once per station and the copy is reused at every later visit of its level, so frequent level
// changes add no objects. Each spinner runs at most one endless spin.
//
// Without a hand in the scene the station is never passed: it keeps spawning and holds its pieces
// until the slots are full.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_object.hpp"
#include "level/level_object_limits.hpp"
#include "platform/component.hpp"
#include "platform/error.hpp"
#include "platform/handle.hpp"
#include "platform/json_record.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace Ravelio {

class BatteryController : public engine::Component,
                          public Tools::LevelEditor::ILevelObject,
                          public Tools::LevelEditor::ILevelObjectLimits {
  ENGINE_COMPONENT(BatteryController)
 public:
  static constexpr int kLevels = 4;

  struct ParameterData {
    std::array<float, kLevels> batteryStaminaValue{};  ///< charge lost per second, by level
    std::array<float, kLevels> batteryEvolveValue{};   ///< charge that raises each level; > 0
    std::array<float, kLevels> batterySpawnRate{};     ///< seconds between spawning cycles; > 0
    int slotID = 0;                                    ///< copied into each piece's machineID
    ENGINE_JSON_FIELDS(ParameterData, batteryStaminaValue, batteryEvolveValue, batterySpawnRate, slotID)
  };

  int index = 0;         ///< slot that the next piece takes
  int batteryLevel = 0;  ///< 0..3
  float timer = 0.2f;    ///< seconds since the last accepted hit
  float batteryXP = 0;   ///< the charge, never below 0
  bool isPlayerPass = false;
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Object> batterySpawnPoint;
  engine::Ref<engine::Object> currentBox;
  std::vector<engine::Ref<engine::Object>> eneryBattery;  ///< piece template by level
  std::vector<engine::Ref<engine::Object>> energyBox;     ///< box template by level
  std::vector<engine::Ref<engine::Object>> batteryList;   ///< waiting pieces, oldest first
  std::vector<engine::Ref<engine::Object>> batterySlotList;
  engine::RoutineHandle spawnRateCor;    ///< the spawning routine; empty until the first hit
  engine::Ref<engine::Object> particle;  ///< hit-particle template (pooled)
  float particleTimer = 0;
  int punchDirCounter = 0;
  ParameterData Data;

  BatteryController() = default;
  BatteryController(const BatteryController&) = default;

  /// An accepted hit (0.2 s throttle): "Rigid" feedback, charge += power, a punch, and the spawning
  /// routine started at the first one (its first cycle runs within this call).
  void CreateBattery(float power);
  /// A pooled hit particle at `position` (world), at most one per 0.2 s, returned after 3 s.
  void CreateParticle(engine::Vec3 position);
  /// The spawning routine: one cycle per batterySpawnRate[level] seconds while ahead of the hand.
  engine::Routine CreateObject();
  [[nodiscard]] std::string SaveParameters() const override;
  void LoadParameters(std::string_view json) override;
  /// Every batteryEvolveValue and batterySpawnRate entry above 0.
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterLimit> ParameterLimits() const override;
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterType> ParameterTypes() const override {
    return Tools::LevelEditor::ParameterTypesOf<ParameterData>();
  }

  /// The first fault of `data` against the limits above, if any (field named, no file).
  [[nodiscard]] static std::optional<engine::DataError> CheckParameters(const ParameterData& data);
  /// False once the set-up found a fault in the authored station (see the top).
  [[nodiscard]] bool usable() const { return usable_; }

  void on_start() override;
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(fillImage, batterySpawnPoint, currentBox, eneryBattery, energyBox, batteryList, batterySlotList,
          particle);
    for (auto& b : boxCopies_) v(b);
  }

 private:
  void PunchBox();
  void LevelUp();
  void LevelDown();
  /// Shows the box of `level` in place of `currentBox`, at the placement it had.
  void SwapBox(int level, engine::Vec3 position, engine::Vec3 angles);
  void AnimateBox();
  void SpawnPiece();
  /// Sends every waiting piece; with the pass bonus their level becomes batteryLevel + 1.
  void SendWaiting(bool passBonus);
  [[nodiscard]] engine::Object* Hand() const;
  [[nodiscard]] std::optional<engine::DataError> CheckAuthored() const;
  /// Checks the authored station once (before its first frame, or at an earlier hit).
  void CheckOnce();

  std::array<engine::Ref<engine::Object>, kLevels> boxCopies_;  // the copy made for each level
  bool usable_ = true;
  bool checked_ = false;
};

}  // namespace Ravelio
