/*
 * Runs one current state at a time and passes the engine's hooks to it. A change stops the old
 * state, moves the two pointers, brings the frame-hook registrations into line and then starts the
 * new state. The hook methods go through one helper that reads the current state at the call, so a
 * state swapped in by one hook receives the next one.
 */
#include "states/state_machine.hpp"

#include <utility>

namespace Ravelio::Tools::States {
namespace {

// Calls `hook` on the machine's current state, if any. The state is held for the duration of the
// call: a hook that changes the state must not free the object it is running on.
template <class F>
void forward(const std::shared_ptr<State>& current, F&& hook) {
  // `current` refers to the machine's own field and holds nothing by itself; this local copy is
  // what keeps the state alive.
  if (std::shared_ptr<State> state = current) hook(*state);
}

// A state class called Empty would look the same as no state here; StateName() tells the two
// apart.
std::string name_or_empty(const std::shared_ptr<State>& state) {
  return state ? std::string(state->ClassName()) : std::string("Empty");
}

}  // namespace

void StateMachine::ChangeState(std::shared_ptr<State> newState) {
  if (newState == currentState) return;
  if (std::shared_ptr<State> stopping = currentState) stopping->OnStop();
  // OnStop may have changed the state: what it left current becomes the previous state.
  previousState = currentState;
  // Both pointers are final before OnStart runs. If B's OnStart calls ChangeState(C), the inner
  // call leaves previous = B and current = C, and the outer call writes nothing afterwards that
  // could undo it.
  currentState = newState;
  SyncFrameHooks();
  // `newState` keeps the object alive through OnStart, even if OnStart replaces it at once.
  if (newState) newState->OnStart();
}

// `previousState` is not changed here, so reverting twice does not swap back. With previous A and
// current B, the first call starts A, and a second one stops and restarts A. Without a previous
// state the machine ends with no current state, and hooks then do nothing.
void StateMachine::RevertState() {
  if (std::shared_ptr<State> stopping = currentState) stopping->OnStop();
  currentState = previousState;
  SyncFrameHooks();
  if (std::shared_ptr<State> starting = currentState) starting->OnStart();
}

void StateMachine::SyncFrameHooks() {
  const State* state = currentState.get();
  // The flag is needed because `hooksFor_` starts as null: without it, a machine with no state
  // would count as synced before its registrations were ever set. Returning without an engine
  // leaves both fields untouched, so a later call tries again.
  if ((hooksSynced_ && state == hooksFor_) || !engine()) return;
  hooksSynced_ = true;
  hooksFor_ = state;
  // Asked when a new state is noticed, not every frame, so a state's answer must not vary while it
  // is current.
  const unsigned hooks = state ? state->ForwardedFrameHooks() : 0u;
  want_frame_hook(engine::FrameHook::PhysicsStep, (hooks & State::kForwardsPhysicsStep) != 0);
  want_frame_hook(engine::FrameHook::LateUpdate, (hooks & State::kForwardsLateFrame) != 0);
}

std::optional<std::string> StateMachine::StateName() const {
  if (!currentState) return std::nullopt;
  return std::string(currentState->ClassName());
}

std::string StateMachine::CurrentStateName() const { return name_or_empty(currentState); }

std::string StateMachine::PrevStateName() const { return name_or_empty(previousState); }

void StateMachine::on_update() {
  SyncFrameHooks();  // also catches a state set without ChangeState
  forward(currentState, [](State& s) { s.OnUpdate(); });
}
void StateMachine::on_physics_step() {
  forward(currentState, [](State& s) { s.OnPhysicsStep(); });
}
void StateMachine::on_late_update() {
  forward(currentState, [](State& s) { s.OnLateFrame(); });
}
void StateMachine::on_volume_enter(engine::Collider& other) {
  forward(currentState, [&other](State& s) { s.OnVolumeEnter(other); });
}
void StateMachine::on_volume_stay(engine::Collider& other) {
  forward(currentState, [&other](State& s) { s.OnVolumeStay(other); });
}
void StateMachine::on_volume_exit(engine::Collider& other) {
  forward(currentState, [&other](State& s) { s.OnVolumeExit(other); });
}
void StateMachine::on_contact_enter(const engine::Contact& contact) {
  forward(currentState, [&contact](State& s) { s.OnContactEnter(contact); });
}
void StateMachine::on_contact_stay(const engine::Contact& contact) {
  forward(currentState, [&contact](State& s) { s.OnContactStay(contact); });
}
void StateMachine::on_contact_exit(const engine::Contact& contact) {
  forward(currentState, [&contact](State& s) { s.OnContactExit(contact); });
}
// The state stays current, so a machine that is enabled again carries on with it without a new
// OnStart.
void StateMachine::on_disable() {
  forward(currentState, [](State& s) { s.OnMachineDisabled(); });
}
void StateMachine::on_destroy() {
  forward(currentState, [](State& s) { s.OnMachineDestroyed(); });
}
void StateMachine::on_pointer_down() {
  forward(currentState, [](State& s) { s.OnTouchDown(); });
}
void StateMachine::on_pointer_drag() {
  forward(currentState, [](State& s) { s.OnTouchDrag(); });
}
void StateMachine::on_pointer_enter() {
  forward(currentState, [](State& s) { s.OnTouchEnter(); });
}
void StateMachine::on_pointer_exit() {
  forward(currentState, [](State& s) { s.OnTouchExit(); });
}
void StateMachine::on_pointer_over() {
  forward(currentState, [](State& s) { s.OnTouchOver(); });
}
void StateMachine::on_pointer_up() {
  forward(currentState, [](State& s) { s.OnTouchUp(); });
}
// The click goes to whichever state is current now, which may not be the one that received
// OnTouchDown.
void StateMachine::on_pointer_click() {
  forward(currentState, [](State& s) { s.OnTouchClick(); });
}

}  // namespace Ravelio::Tools::States
