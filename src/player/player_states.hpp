#pragma once
// The hand's states: Idle (level set-up, waits for the game to start), Move (runs forward, steered
// by fingers, meets the track) and Stop (frozen at the finish). Transitions: Idle -> Move when the
// game state leaves PreGame; Move -> Stop at a finish capsule. A new state object per transition.
#include "platform/input.hpp"
#include "player/player_controller_sm.hpp"
#include "states/state.hpp"

namespace Ravelio::PlayerController {

class Idle : public Tools::States::State {
  RAVELIO_STATE(Idle)
 public:
  explicit Idle(PlayerControllerSM& machine) : playerControllerSM(machine) {}
  engine::Ref<PlayerControllerSM> playerControllerSM;

  void OnStart() override;
  void OnUpdate() override;
  void OnStop() override {}
};

class Move : public Tools::States::State {
  RAVELIO_STATE(Move)
 public:
  explicit Move(PlayerControllerSM& machine) : playerControllerSM(machine) {}
  engine::Ref<PlayerControllerSM> playerControllerSM;
  int numberOfSide = 0;  ///< alternates the side of floating money texts

  void OnStart() override;
  void OnUpdate() override;
  void OnStop() override;
  void OnMachineDestroyed() override;
  void OnVolumeEnter(engine::Collider& other) override;
  /// Capsules are tested again while they overlap the hand, so one met from afar still stops it.
  void OnVolumeStay(engine::Collider& other) override;
  void OnVolumeExit(engine::Collider& other) override;

  /// Steers by one finger's horizontal screen movement this frame, within the swipe limits.
  void HandleFingerTap(const engine::Finger& finger);

  /// The hand's speed off speed-modifier strips, units per second.
  static constexpr float kBaseSpeed = 2;
  /// Stops the hand and stores `row` as the best finish row when it beats the last one.
  void StopAtRow(int row);

 private:
  void Unsubscribe();
  /// True once the hand has run past the last finish row (every capsule in its lane burst).
  [[nodiscard]] bool PastTheLastRow() const;
  engine::Input::ListenerId fingerListener_ = 0;
  bool subscribed_ = false;
};

class Stop : public Tools::States::State {
  RAVELIO_STATE(Stop)
 public:
  explicit Stop(PlayerControllerSM& machine) : playerControllerSM(machine) {}
  engine::Ref<PlayerControllerSM> playerControllerSM;

  void OnStart() override;
  void OnUpdate() override {}
  void OnStop() override {}
};

}  // namespace Ravelio::PlayerController
