#pragma once
// A component that runs as a state machine: one current state, and the state that was current
// before the last change. The abstract base of the game's machines.
//
// Supported:
//   - ChangeState / RevertState, re-entrant from any state hook (see ChangeState below);
//   - the engine's hooks passed on to the current state, each read afresh at the call:
//       on_update -> OnUpdate, on_physics_step -> OnPhysicsStep, on_late_update -> OnLateFrame,
//       on_volume_enter/stay/exit -> OnVolumeEnter/Stay/Exit, on_contact_enter/stay/exit ->
//       OnContactEnter/Stay/Exit, on_disable -> OnMachineDisabled, on_destroy -> OnMachineDestroyed,
//       on_pointer_down/drag/enter/exit/over/up/click -> OnTouchDown/Drag/Enter/Exit/Over/Up/Click.
//     These overrides are final: a derived machine adds no forwarding of its own, so every call
//     reaches the current state. Derived machines build their first state in on_create or on_start,
//     which the base leaves empty.
//   - Destroying the machine does not stop its state: the state receives OnMachineDisabled (the
//     engine disables a component before destroying it), then OnMachineDestroyed, never OnStop.
//   - A copy of a machine (a template copy) starts without states: states belong to the machine
//     that made them.
// Not supported: state stacks, queued transitions, states on more than one machine at once.
//
// Usage: class Hand : public StateMachine { ENGINE_COMPONENT(Hand) void on_start() override {
//          ChangeState(std::make_shared<Idle>(*this)); } };
#include <memory>
#include <optional>
#include <string>

#include "platform/component.hpp"
#include "states/state.hpp"

namespace Ravelio::Tools::States {

class StateMachine : public engine::Component {
 public:
  /// The state that receives the forwarded calls; none when the machine is created.
  std::shared_ptr<State> currentState;
  /// The state that was current before the last change; none when the machine is created.
  std::shared_ptr<State> previousState;

  /// Makes `newState` (may be null) current: nothing happens if it is the very object already
  /// current; else the current state's OnStop runs, `previousState` takes whatever is current after
  /// that OnStop (it may have changed the state itself), `currentState` takes `newState`, and then
  /// `newState`'s OnStart runs. A change made inside that OnStart runs completely.
  void ChangeState(std::shared_ptr<State> newState);
  /// Stops the current state (if any), makes `previousState` current again (both fields then hold
  /// the same object) and starts it (if any).
  void RevertState();

  /// The current state's class name, or no value without a current state.
  [[nodiscard]] std::optional<std::string> StateName() const;
  /// The current state's class name, or "Empty".
  [[nodiscard]] std::string CurrentStateName() const;
  /// The previous state's class name, or "Empty".
  [[nodiscard]] std::string PrevStateName() const;

  // --- engine hooks passed on to the current state --------------------------------------------
  // The machine is visited in the physics step and after the frame only while its current state
  // declares OnPhysicsStep / OnLateFrame (it joins and leaves those lists with its state).
  void on_update() final;
  void on_physics_step() final;
  void on_late_update() final;
  void on_volume_enter(engine::Collider& other) final;
  void on_volume_stay(engine::Collider& other) final;
  void on_volume_exit(engine::Collider& other) final;
  void on_contact_enter(const engine::Contact& contact) final;
  void on_contact_stay(const engine::Contact& contact) final;
  void on_contact_exit(const engine::Contact& contact) final;
  void on_disable() final;
  void on_destroy() final;
  void on_pointer_down() final;
  void on_pointer_drag() final;
  void on_pointer_enter() final;
  void on_pointer_exit() final;
  void on_pointer_over() final;
  void on_pointer_up() final;
  void on_pointer_click() final;

 protected:
  StateMachine() = default;
  /// Copies the component's settings; the copy starts without states.
  StateMachine(const StateMachine& other) : engine::Component(other) {}

 private:
  /// Joins or leaves the physics-step and after-frame lists as the current state asks.
  void SyncFrameHooks();
  const State* hooksFor_ = nullptr;  // the state SyncFrameHooks last looked at
  bool hooksSynced_ = false;
};

}  // namespace Ravelio::Tools::States
