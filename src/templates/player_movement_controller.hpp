#pragma once
// PlayerMovementController: a reusable character controller, a state machine whose states are the ways
// of moving and dying. Before the first frame it enters the movement state chosen by `moveType`:
//
//   Swipe          MoveWithSwipe       finger movement steers the local x within ±swipeClamp
//   JoystickWalk   MoveWithJoystick    the stick moves and turns the character (MoveWithJoystickRB with
//                                      moveWithPhsyics: the body's velocity follows the stick too)
//   JoystickFloat  FloatWithJoystick   the character turns smoothly towards the stick and glides forward
//
// Die() enters Death: the animation trigger "Die", or with dieWithRagdoll a ragdoll that takes over the
// animated model's pose; leaving Death ("Recover", or the model back in place of the ragdoll) is up to
// an outside caller (ChangeState, RevertState). Every field comes from the scene.
//
// A centred stick leaves the character facing where it faced. A missing reference that a state needs
// (joystick, animator for "Die", the ragdoll's parts) ends the step with an error naming the field.
#include <cstdint>

#include "platform/animation.hpp"
#include "platform/joystick.hpp"
#include "platform/navigation.hpp"
#include "platform/physics.hpp"
#include "states/state_machine.hpp"

namespace Ravelio::Tools::Player {

enum class MoveTypes : int { Swipe = 0, JoystickWalk = 1, JoystickFloat = 2 };

class PlayerMovementController : public States::StateMachine {
  ENGINE_COMPONENT(PlayerMovementController)
 public:
  MoveTypes moveType = MoveTypes::Swipe;
  float speed = 1;       ///< world units per second at full stick deflection
  float swipeClamp = 3;  ///< ± limit of the local x under swipe control
  bool moveWithPhsyics = false;
  float rotationSpeed = 5;  ///< turning rate of the floating movement (blend per second)
  bool limitWithNavmesh = false;
  bool dieWithRagdoll = false;
  engine::Ref<engine::Animator> animator;  ///< "Speed", "Die", "Recover"; its object is the animated model
  engine::Ref<engine::Object> ragdoll;  ///< lists the same objects as the animated model, in the same order
  engine::Ref<engine::NavMeshAgent> navMesh;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Joystick> joystick;
  engine::Ref<engine::Collider> playerCollider;

  /// Enters a new Death state.
  void Die();

  void on_create() override;
  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(animator, ragdoll, navMesh, rb, joystick, playerCollider);
  }
};

/// Finger movement steers the local x: x + screen delta (pixels) × frame duration, within ±swipeClamp.
class MoveWithSwipe : public States::State {
  RAVELIO_STATE(MoveWithSwipe)
 public:
  explicit MoveWithSwipe(PlayerMovementController& machine) : player(machine) {}
  engine::Ref<PlayerMovementController> player;

  void OnStart() override;
  void OnUpdate() override {}
  void OnStop() override { Unsubscribe(); }
  void OnMachineDestroyed() override { Unsubscribe(); }

 private:
  void Unsubscribe();
  std::uint32_t listener_ = 0;
};

/// The stick (h, v) turns the character towards (h, 0, v) and moves it by (h, 0, v) × speed per second.
class MoveWithJoystick : public States::State {
  RAVELIO_STATE(MoveWithJoystick)
 public:
  explicit MoveWithJoystick(PlayerMovementController& machine);
  engine::Ref<PlayerMovementController> player;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Joystick> joystick;

  void OnStart() override;
  void OnUpdate() override;
  void OnStop() override;
};

/// As MoveWithJoystick, and in every physics step the body's velocity follows the stick; the body is
/// dynamic and the volume solid while the state lasts.
class MoveWithJoystickRB : public States::State {
  RAVELIO_STATE(MoveWithJoystickRB)
 public:
  explicit MoveWithJoystickRB(PlayerMovementController& machine);
  engine::Ref<PlayerMovementController> player;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Joystick> joystick;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Collider> playerCollider;

  void OnStart() override;
  void OnUpdate() override;
  void OnStop() override;
  void OnPhysicsStep() override;
};

/// The character's forward blends towards the stick (at most half way per frame, so large frame steps
/// settle instead of flipping) and it glides forward at speed × deflection; deflections below 0.05 only
/// set "Speed".
class FloatWithJoystick : public States::State {
  RAVELIO_STATE(FloatWithJoystick)
 public:
  static constexpr float kDeadZone = 0.05f;
  static constexpr float kMaxBlend = 0.5f;

  explicit FloatWithJoystick(PlayerMovementController& machine);
  engine::Ref<PlayerMovementController> player;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Joystick> joystick;
  float rotationSpeed;

  void OnStart() override;
  void OnUpdate() override;
  void OnStop() override;
};

/// Dead: the "Die" animation, or the ragdoll in the model's pose. Leaving plays "Recover", or puts the
/// model back. The ragdoll's bodies are made kinematic when the state is created.
class Death : public States::State {
  RAVELIO_STATE(Death)
 public:
  explicit Death(PlayerMovementController& machine);
  engine::Ref<PlayerMovementController> player;

  void OnStart() override;
  void OnUpdate() override {}
  void OnStop() override;
};

}  // namespace Ravelio::Tools::Player
