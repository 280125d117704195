#pragma once
// PlayerControllerSM: the player's hand. A state machine (Idle, then Move, then Stop) holding
// everything that describes the hand during a level: speed and steering limits, the weapon's fire
// rate, fire range, multi-shot flag and power, the hand models with their beam emitters and stone
// slots, the stones on the hand, the cameras and a few templates that the states use.
//
// There is one controller per scene; every other component reaches it through `instance`, which is
// set when the controller is created and reads empty once it is destroyed.
//
// Hand model layout that HandUp relies on: child 0 holds the beam emitters (direct children, each
// with an Electric and a LineRenderer); child 1 holds slot holders whose first child is the slot;
// the first child of child 2 is where the slot group is attached. A model carries an Animator with
// the parameters "fireSpeed" (float), "isIdle", "isShoot", "isRotate" (triggers) and a HandAC.
//
// Data faults (a missing model, fewer slots than stones, a levelParent without children, short
// material tables) are logged as errors naming the object and the table; the step then does what it
// safely can and the game goes on.
#include <string>
#include <vector>

#include "core/hand.hpp"
#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/engine_local.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "player/hand_contacts.hpp"
#include "states/state_machine.hpp"

namespace Ravelio {
class HandController;
}

namespace Ravelio::PlayerController {

class HandStoneController;

class PlayerControllerSM : public Tools::States::StateMachine, public Main::IHand {
  ENGINE_COMPONENT(PlayerControllerSM)
 public:
  /// The scene's controller (that of the thread's current engine; see engine_local.hpp); set on
  /// creation.
  static inline engine::EngineRef<PlayerControllerSM> instance;
  /// The object layer of the hand's volume: beams and the gates' slide-down leave it out.
  static constexpr int kLayer = Main::IHand::kLayer;
  /// At or below this fire rate the weapon fires continuously: the shooting animation idles and the
  /// lit beams stay on and hit every frame.
  static constexpr float kContinuousFireRate = 0.25f;
  /// The weapon's limits: the gates keep fireRate and fireRange within them, and stored upgrade
  /// values are brought within them when they are read.
  static constexpr float kMinFireRate = 0.2f, kMaxFireRate = 4;
  static constexpr float kMinFireRange = 0.4f, kMaxFireRange = 25;

  float minSwipeClamp = 3;  ///< lowest local x steering may reach in this run
  float maxSwipeClamp = 3;  ///< highest local x steering may reach
  float initMinSwipeClamp = 3;
  float initMaxSwipeClamp = 3;
  float sensivity = 3;                        ///< steering: world units per screen width of finger movement
  float moveSpeed = 3;                        ///< world units per second along the hand's forward axis
  float handEvolveGateIncraseValuePower = 0;  ///< factor on power for lightning hits on hand-evolve gates
  float extraSpeed = 0;
  float initMoveSpeed = 0;
  float fireRate = 1;    ///< seconds per shot cycle (animation speed 1 / fireRate); 0.2..4 via SetValues
  float fireRange = 10;  ///< beams reach 1.5 × fireRange; 0.4..25 via SetValues
  float highScore = 0;   ///< best finish row, read at level set-up
  float currentXp = 0;
  float fireRateAnimSpeed = 0;  ///< last "fireSpeed" written
  float power = 0;              ///< damage per hit: sum of (stone level + 1)
  bool isMultiShoot = false;    ///< a lit beam hits every frame its ray meets a target
  int level = 0;
  engine::Ref<engine::Animator> myRightHandAC;  ///< animator of the model in use
  std::vector<engine::Ref<engine::Object>> allCameras;
  std::vector<engine::Ref<engine::Object>> handObjects;  ///< hand models by hand level 0..5
  std::vector<engine::Ref<engine::Object>> stoneSlots;   ///< slots of the model in use
  std::vector<engine::Ref<engine::Object>> laserHands;   ///< beam emitters of the model in use
  std::vector<engine::Ref<HandStoneController>> stones;  ///< stones on the hand, in arrival order
  engine::Ref<engine::Object> currentHand;
  int currentHandIndex = 0;
  engine::Ref<engine::Object> weaponGroupProgressCanvas;
  engine::Ref<engine::Object> mainPlayerFollowCamera;  ///< also the camera CameraShake shakes
  engine::Ref<engine::Object> finishCamera;
  engine::Ref<engine::Object> dollarBlastParticle;  ///< template, spawned from the pool
  engine::Ref<engine::Animator> handParentAC;       ///< receives "isRotate" on a model change
  engine::Ref<engine::Object> text_Money;           ///< template of the floating money text
  engine::Ref<engine::ParticleSystem> circleSparkPS;
  std::vector<engine::Ref<HandController>> allHandController;
  std::vector<engine::Ref<HandController>> handGates;  ///< filled by ResizeGroundSide
  engine::Ref<engine::Object> levelParent;             ///< its first child is the ground strip
  engine::Ref<HandController> currentStackHand;
  engine::Ref<engine::Image> imageCurrentWeapon;
  engine::Ref<engine::Image> imageTargetWeapon;
  engine::Ref<engine::Image> imageWeaponProgressBar;
  engine::Ref<engine::Object> weaponPowerGroup;
  engine::Ref<engine::Text> weaponPower;
  /// The finish row the hand stopped at: set by the stop, -1 while the hand runs and when it was
  /// stopped by the end of the level without reaching a row.
  int finishRow = -1;

  PlayerControllerSM() = default;
  PlayerControllerSM(const PlayerControllerSM&) = default;

  /// Applies a multiplier gate: "Fire RATE", "Fire RANGE" or "MULTIDAMAGE" (exact case); then the
  /// limits fireRate 0.2..4 and fireRange 0.4..25 whatever the key, then HandAnimationSpeed().
  void SetValues(const std::string& Value, float amount, bool isMulti) override;
  /// SetUpgradeDatas(0), then SetUpgradeDatas(1).
  void GetUpgradeDatas();
  /// 0: fireRate ← store "Fire Rate"; 1: fireRange ← store "Fire Range"; absent keys keep the value.
  /// A stored value outside the weapon's limits is brought within them, reported naming the key,
  /// and stored so (hence reported once).
  void SetUpgradeDatas(int numberButton);
  /// power ← sum of (stoneLevel + 1) over the live stones.
  void CalculatePower() override;
  /// Above 0.25: "fireSpeed" ← 1 / fireRate (0.1..10); else "isIdle" on every model. Crossing back
  /// above 0.25 also sets "isShoot" again so that the weapon resumes.
  void HandAnimationSpeed();
  /// Changes to the model of `level` (only upwards): old model shrinks and is deactivated after
  /// 0.35 s, the new one grows; stones move to the new slots; beams are recoloured.
  void HandUp(int level);
  /// Waits for the level's hand-evolve gates, then stretches the ground strip to the last one.
  engine::Routine ResizeGroundSide();
  /// A 0.2 s rotation shake of the follow camera around x, `shakeAmaount` degrees.
  void CameraShake(float shakeAmaount) override;
  /// Deactivates every camera of allCameras.
  void DisableAllCamera();
  /// Activates `Camera` and points its virtual camera's follow and look-at at `cameraTargetTR`.
  void EnablePickUpCamera(engine::Object& Camera, engine::Object& cameraTargetTR);

  /// True while the hand runs (its state is Move).
  [[nodiscard]] bool IsRunning() const;
  /// Switches on and fires the beams that a shot fires: emitter 0, and every emitter whose slot
  /// holds a stone, except an emitter named "KingSlot" for a stone in its slot (emitter 0 then fires
  /// twice); with `playFeedback`, "Rigid" once per slot. Missing emitters are reported and skipped.
  void FireBeams(bool playFeedback);
  /// In continuous fire while running, lights the beams that a shot would (no feedback): the
  /// animation no longer does it. Called on entering continuous fire, after a model change and
  /// when a stone arrives.
  void KeepContinuousFire() override;

  void on_create() override;
  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override;

  // The hand as the track and the finish area see it.
  engine::Object& HandObject() override { return object(); }
  [[nodiscard]] engine::Object* MoneyBurstTemplate() const override { return dollarBlastParticle.get(); }
  [[nodiscard]] engine::Object* MoneyTextTemplate() const override { return text_Money.get(); }
  [[nodiscard]] int HandIndex() const override { return currentHandIndex; }
  [[nodiscard]] const std::vector<engine::Ref<engine::Object>>& StoneSlots() const override {
    return stoneSlots;
  }
  [[nodiscard]] std::size_t StoneCount() const override { return stones.size(); }
  [[nodiscard]] engine::Object* StoneObject(std::size_t i) const override;
  [[nodiscard]] int StoneLevel(std::size_t i) const override;
  void AddStone(engine::Object& stone, int level) override;
  void RemoveStone(std::size_t i) override;
  void FixStoneColor(engine::Object& stone) override;

  /// What the beams and the hand's volume meet, handled by the kind of object met (filled by the
  /// game where it builds the hand).
  HandContacts contacts;

 private:
  bool wasIdleFire_ = false;        // fireRate was 0.25 or below at the last HandAnimationSpeed
  bool beamFaultReported_ = false;  // a shot met a missing emitter of the model in use
};

}  // namespace Ravelio::PlayerController
