#pragma once
// StoneStack: a stone on the track that grows under lightning. Every accepted hit (at most one per
// 0.2 s) fills the bar of the current stone level; a full bar grows, swaps and spins the stone into
// the model of the next level (six levels, 0 to 5). The lowest type starts as a cracked stone under
// lock pieces that fall off one by one under fire before the stone can gain experience. When the
// hand passes within 1 unit, the stack hands a copy of its stone to the hand (the first empty slot,
// or in place of the weakest stone if every slot is taken and its own is stronger) and shrinks away.
//
// A level object: its parameters are `Data` (JSON), loaded before the first frame; SetStone (before
// the first frame, and from the level tools) sets the stack up from them.
//
// Scene layout: stone models and the cracked stone below one holder (the parent of `currentStone`,
// whose scale the hit punch animates), each with its hit volume tagged "Stone" (two levels below the
// root, where the beams look for the stack); the lock pieces with kinematic bodies; the bar group.
//
// Beyond the plain rules:
// - The hand's power is recomputed after every change to its stones; the remote switch
//   IsLightingHandCensor decides only whether the new stone recolours the beams.
// - The stone copy that flies onto the hand carries no physics volumes or bodies.
// - Collection tests the whole stretch the hand covered since the last frame, so a fast hand or a
//   slow frame cannot step over the 1-unit window.
// - Level-ups that follow each other while the grow or settle animation runs each end in their model
//   change: the model shown always matches `level` once the animations are over.
// Data faults, logged as errors naming the stack and the field: `stones`, `hitParticleList` or
// `explodeParticleList` without six entries, `stoneDurability` without six entries above 0 (the
// stack then gains no experience), a `stoneType` outside 0..4. LoadParameters reports a
// `stoneLockLimit` outside 0..7 (clamped at set-up) or a `stoneType` outside 0..4 (not applied).
#include <string>
#include <string_view>
#include <vector>

#include "level/level_object.hpp"
#include "level/level_object_limits.hpp"
#include "platform/engine.hpp"
#include "platform/json_record.hpp"
#include "platform/ui.hpp"

namespace Ravelio {

/// The stack's type, also the stone level it starts at.
enum class StoneType : int { VeryLow = 0, Low = 1, Mid = 2, High = 3, VeryHigh = 4 };
/// The types' names, by value.
inline constexpr const char* kStoneTypeNames[] = {"VeryLow", "Low", "Mid", "High", "VeryHigh"};

class StoneStack : public engine::Component,
                   public Tools::LevelEditor::ILevelObject,
                   public Tools::LevelEditor::ILevelObjectLimits {
  ENGINE_COMPONENT(StoneStack)
 public:
  static constexpr int kStoneLevels = 6;       ///< stone levels 0..5
  static constexpr int kMaxLockPieces = 7;     ///< stoneLockLimit 0..7
  static constexpr float kHitInterval = 0.2f;  ///< seconds between accepted hits
  static constexpr float kReach = 1;           ///< world units within which the hand collects

  struct ParameterData {
    float stoneFallThresHold = 0;  ///< hit amount to exceed before the next lock piece falls (VeryLow)
    int stoneLockLimit = 0;        ///< lock pieces in use, 0..7
    StoneType stoneType = StoneType::VeryLow;
    ENGINE_JSON_FIELDS(ParameterData, stoneFallThresHold, stoneLockLimit, stoneType)
  };

  engine::Ref<engine::Image> imageFillAmaount;                   ///< the experience bar
  engine::Ref<engine::Object> UIelements;                        ///< the bar's group
  std::vector<engine::Ref<engine::Object>> stones;               ///< stone models by level, six
  std::vector<engine::Ref<engine::Object>> stoneLockPiece;       ///< lock pieces in falling order
  std::vector<engine::Ref<engine::Object>> fallableObjectsList;  ///< lock pieces still on, next first
  std::vector<engine::Ref<engine::Object>> hitParticleList;      ///< hit effect templates by level
  std::vector<engine::Ref<engine::Object>> explodeParticleList;  ///< level-up effect templates by level
  engine::Ref<engine::Object> crackedStone;
  engine::Ref<engine::Object> currentStone;  ///< the model in use (the old one while it grows)
  float numberOfHit = 0;                     ///< hit amount since the last fallen lock piece
  float currentXP = 0;                       ///< experience in the current level
  int level = 0;                             ///< stone level 0..5
  float timer = 0;                           ///< seconds since the last accepted hit
  bool isEnter = false;                      ///< a VeryLow stack has shown its stone model
  bool isStoneCollected = false;
  bool isAnimation = false;                     ///< a level-up animation runs
  engine::Ref<engine::Object> particle;         ///< effect template spawned on the hand's slot
  engine::Ref<engine::Object> hitParticle;      ///< hit effect of the model shown
  engine::Ref<engine::Object> explodeParticle;  ///< level-up effect of the model shown
  ParameterData Data;

  StoneStack() = default;
  StoneStack(const StoneStack&) = default;

  /// A lightning hit worth `xp` (the hand's power); dropped within 0.2 s of the last accepted one.
  void AddXp(float xp);
  /// Hands a copy of the stone to the hand (at most once), then shrinks the stack away in 0.15 s.
  void GiveStoneHand();
  /// Sets the stack up from `Data` (clamps and stores stoneLockLimit). Before the first frame, and
  /// from the level tools after editing.
  void SetStone();

  [[nodiscard]] std::string SaveParameters() const override { return engine::json::write(Data); }
  /// Overwrites the members present; throws DataError for a bad or out-of-range member (see top).
  void LoadParameters(std::string_view json) override;
  /// stoneLockLimit 0..kMaxLockPieces, stoneType one of the types.
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterLimit> ParameterLimits() const override;
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterType> ParameterTypes() const override {
    return Tools::LevelEditor::ParameterTypesOf<ParameterData>();
  }

  void on_start() override { SetStone(); }
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(imageFillAmaount, UIelements, stones, stoneLockPiece, fallableObjectsList, hitParticleList,
          explodeParticleList, crackedStone, currentStone, particle, hitParticle, explodeParticle);
  }

 private:
  void ExplodeParticle();
  void LevelChange();
  void LevelUp();
  void DropLockPiece();
  void SpawnEffect(const engine::Ref<engine::Object>& effect);
  /// The durability of `level`, or 0 (logged once) when the game data lacks a positive one.
  float Durability();
  /// Whether the hand, moving from `from` to `to` this frame, came within reach.
  [[nodiscard]] bool ReachedBy(engine::Vec3 from, engine::Vec3 to) const;

  int animations_ = 0;  // level-ups whose grow or settle tween still runs
  engine::Vec3 lastHand_;
  bool hasLastHand_ = false;
  bool durabilityFaultLogged_ = false;
};

}  // namespace Ravelio
