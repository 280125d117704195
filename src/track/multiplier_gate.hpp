#pragma once
// MultiplierGate: a gate on the track that the hand runs through. A fire-rate or fire-range gate shows
// a number that every accepted lightning hit raises by the hand's power; a multi-damage gate may start
// locked and opens once the hits it took reach its unlock threshold. When the hand enters the gate's
// trigger volume, the gate hands its value (or its lock state) to the hand, sinks and disappears.
//
// A level object: its parameters are `Data`, read and written as JSON by LoadParameters /
// SaveParameters. LoadParameters always refreshes the gate (texts, colour, lock visuals) with
// UpdateGate(0), also after a record with bad members. On a template (no scene, no tweens) the
// refresh and RefreshForEditor set colours and the progress bar at once; punches need a scene.
//
// Data limits (refused with an engine::DataError naming the field; the previous value stays):
//   - `unlockThreshold` must be above 0 on a MULTIDAMAGE gate;
//   - `MoveTime` must be above 0 on a gate with `canMove`.
// A gate whose record still breaks them (authored in a level template) counts a threshold of 0 or
// less as reached and does not swing; it logs the fault once, before its first frame.
// A `Type` outside FIRERATE..MULTIDAMAGE is kept: the gate shows no kind and hands nothing over, but
// still sinks when entered. Only the level designers' check refuses it (ILevelObjectCheck).
//
// Entry: a gate hands over its value only while the volume on its root is a trigger; a slide-down
// within 3 units (its own or a neighbour's) turns it solid, so side-by-side gates give one value.
//
// Shape of the scene object: a trigger volume on the root (the hand's volume, tagged "Player", enters
// it); a hit volume tagged "Multiplier" two levels below the root (the beam finds the gate through the
// hit volume's grandparent); `gateTransform` with the panel, labels, progress bar and multiShootGroup.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_object.hpp"
#include "level/level_object_check.hpp"
#include "level/level_object_limits.hpp"
#include "platform/component.hpp"
#include "platform/error.hpp"
#include "platform/handle.hpp"
#include "platform/json_record.hpp"
#include "platform/math.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Gameplay::Gate {

/// The kind of a gate.
enum class PowerType : int { FIRERATE = 0, RANGE = 1, MULTIDAMAGE = 2 };
/// The kinds' names, by value.
inline constexpr const char* kPowerTypeNames[] = {"FIRERATE", "RANGE", "MULTIDAMAGE"};

class MultiplierGate : public engine::Component,
                       public Tools::LevelEditor::ILevelObject,
                       public Tools::LevelEditor::ILevelObjectCheck,
                       public Tools::LevelEditor::ILevelObjectLimits {
  ENGINE_COMPONENT(MultiplierGate)
 public:
  struct ParameterData {
    PowerType Type = PowerType::FIRERATE;
    float FireRate = 0;
    float Range = 0;
    bool canMove = false;
    float MoveAmount = 0;  ///< world units
    float MoveTime = 0;    ///< the swing's period is 2 pi x MoveTime seconds
    bool isLock = false;
    float currentHitValue = 0;
    float unlockThreshold = 0;
    ENGINE_JSON_FIELDS(ParameterData, Type, FireRate, Range, canMove, MoveAmount, MoveTime, isLock,
                       currentHitValue, unlockThreshold)
  };

  // --- authored ------------------------------------------------------------------------------
  engine::Ref<engine::Text> T_Level;
  engine::Ref<engine::Text> T_Power;
  float particleTimer = 0;                         ///< seconds since the last hit particle
  engine::Ref<engine::SpriteRenderer> gateBanner;  ///< optional
  engine::Color collorRed, collorGreen, collorGray;
  engine::Ref<engine::ProceduralImage> gateImage;
  engine::Ref<engine::Object> gateTransform;
  engine::UiGradient gradientRed, gradientGreen, gradientGray;
  engine::Ref<engine::Object> particle;  ///< hit-particle template (pooled)
  engine::Ref<engine::Image> fillAmaount;
  engine::Ref<engine::Object> multiShootGroup;  ///< every child but the last is a lock visual

  // --- run-time ------------------------------------------------------------------------------
  float timer = 0.2f;  ///< seconds since the last accepted UpdateGate
  bool isGameStart = false;
  engine::Tween feedbackTween;
  engine::Vec3 initPos;
  int punchDirCounter = 0;
  ParameterData Data;

  MultiplierGate() = default;
  MultiplierGate(const MultiplierGate&) = default;

  /// Adds `amaount` to the gate's number (or unlock progress); at most one call per 0.2 s counts.
  void UpdateGate(float amaount);
  /// A pooled hit particle at `position` (world), at most one per 0.2 s, returned after 3 s.
  void CreateParticle(engine::Vec3 position);
  [[nodiscard]] std::string SaveParameters() const override;
  /// Applies the members present in `json`, refuses out-of-limit ones, then UpdateGate(0) past the
  /// throttle (so the gate always shows what it holds); throws engine::DataError for the first bad
  /// member after the refresh.
  void LoadParameters(std::string_view json) override;
  /// Sinks the gate to world y -2 in 0.15 s, then deactivates it; at once turns solid every volume of
  /// each object (but the hand) with a volume within 3 units of a point 0.5 above the gate.
  void SlideDown();
  /// Starts the bob of `gateTransform` (local y to 0.1 and back, 1 s each way, forever).
  void GateOscillatoryMotion();
  /// A punch of the root's scale, unless the previous one still plays (for authored events).
  void VisualFeedback();
  /// The edit step of the level tools: shows the current texts and colours at once.
  void RefreshForEditor();

  /// The first fault of `data` against the limits above, if any (field named, no file).
  [[nodiscard]] static std::optional<engine::DataError> CheckParameters(const ParameterData& data);
  /// For the level check: a `Type` outside the kinds (the game plays such a gate as no kind).
  void CheckParameters(std::vector<engine::DataError>& faults) const override;
  /// The limits above as data: Type one of the kinds, MoveTime above 0 when canMove, unlockThreshold
  /// above 0 on a MULTIDAMAGE gate.
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterLimit> ParameterLimits() const override;
  [[nodiscard]] std::vector<Tools::LevelEditor::ParameterType> ParameterTypes() const override {
    return Tools::LevelEditor::ParameterTypesOf<ParameterData>();
  }

  void on_start() override;
  void on_update() override;
  void on_volume_enter(engine::Collider& other) override;

  void visit_refs(engine::RefVisitor& v) override {
    v.all(T_Level, T_Power, gateBanner, gateImage, gateTransform, particle, fillAmaount, multiShootGroup);
  }

 private:
  void ChangeColor(float _value);
  void Move();
  /// currentHitValue / unlockThreshold; a threshold of 0 or less counts as reached (1).
  [[nodiscard]] float UnlockProgress() const;
  /// The multi-damage part shared by UpdateGate and the set-up: progress bar, unlock, colour.
  void ShowUnlockProgress();
  void ShowNumber(float value, const char* kind);
};

}  // namespace Ravelio::Gameplay::Gate
