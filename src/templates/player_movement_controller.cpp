/*
 * Runs the character as a state machine: the controller picks a movement state at start, and that
 * state then either polls the joystick or, for swipes, reacts to a finger callback. States copy
 * the references they use when they are built, so replacing the controller's joystick or animator
 * later does not reach a movement state already running, while speed and swipeClamp are read live.
 * What a state's OnStart shows, enables or releases, its OnStop puts back. Death differs by
 * reading the controller's references at the moment it is entered or left.
 */
#include "templates/player_movement_controller.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/log.hpp"

namespace Ravelio::Tools::Player {

namespace {
using engine::Vec3;

template <class T>
T& need(const engine::Ref<T>& ref, const char* field) {
  if (!ref) throw std::runtime_error(std::string("PlayerMovementController.") + field + " is not set");
  return *ref;
}

// States hold a Ref, not ownership, so the controller is checked before each use through this
// helper.
PlayerMovementController& machine(const engine::Ref<PlayerMovementController>& player) {
  if (!player) throw std::runtime_error("the PlayerMovementController of this state is gone");
  return *player;
}

float frame_seconds(const PlayerMovementController& p) { return p.time().delta_time; }

// Turns towards a horizontal direction; a zero one (a centred stick) keeps the facing.
void face(engine::Object& o, Vec3 direction) {
  // The limit is on the squared length, so it corresponds to a length of 0.000001; a direction
  // that short gives no usable heading.
  if (direction.sqr_length() < 1e-12f) return;
  o.set_rotation(engine::Quat::look_rotation(direction));
}

// The animator is optional for walking and floating. A stick at (0.6, 0.8) reports 1.0.
void set_speed_parameter(const engine::Ref<engine::Animator>& animator, float h, float v) {
  if (animator) animator->set_float("Speed", std::sqrt(h * h + v * v));
}

// The joystick walk of one frame: face the stick, step by it, report its deflection.
void walk(PlayerMovementController& p, const engine::Ref<engine::Animator>& animator,
          const engine::Ref<engine::Joystick>& joystick) {
  engine::Joystick& stick = need(joystick, "joystick");
  float h = stick.horizontal(), v = stick.vertical();
  engine::Object& o = p.object();
  Vec3 direction{h, 0, v};
  face(o, direction);
  // With speed 4, a stick at (0.5, 0) and a frame of 0.02 s the step is 0.04 units along world x.
  o.set_position(o.position() + direction * (p.speed * frame_seconds(p)));
  set_speed_parameter(animator, h, v);
}

void show_joystick(const engine::Ref<engine::Joystick>& joystick, bool on) {
  need(joystick, "joystick").object().set_active(on);
}

// The object and its descendants in hierarchy order (depth first, object first), inactive ones too.
void flatten(engine::Object& o, std::vector<engine::Object*>& out) {
  // A parent is listed before its children, which the pose copy in Death relies on.
  out.push_back(&o);
  for (const auto& child : o.children()) flatten(*child, out);
}

void set_ragdoll_kinematic(engine::Object& ragdoll, bool kinematic) {
  for (engine::Rigidbody* body : ragdoll.get_components_in_children<engine::Rigidbody>(true))
    body->set_kinematic(kinematic);
}
}  // namespace

// --- controller ---------------------------------------------------------------------------------

void PlayerMovementController::on_create() {
  // The agent is optional; when set, it is switched on or off to match limitWithNavmesh.
  if (navMesh) navMesh->set_enabled(limitWithNavmesh);
}

void PlayerMovementController::on_start() {
  // moveType is read here once, so changing it later does not switch the running state.
  switch (moveType) {
    case MoveTypes::Swipe:
      ChangeState(std::make_shared<MoveWithSwipe>(*this));
      break;
    case MoveTypes::JoystickWalk:
      if (moveWithPhsyics)
        ChangeState(std::make_shared<MoveWithJoystickRB>(*this));
      else
        ChangeState(std::make_shared<MoveWithJoystick>(*this));
      break;
    case MoveTypes::JoystickFloat:
      ChangeState(std::make_shared<FloatWithJoystick>(*this));
      break;
    default:
      break;  // an unknown kind leaves the controller without a state
  }
}

void PlayerMovementController::Die() { ChangeState(std::make_shared<Death>(*this)); }

// --- swipe --------------------------------------------------------------------------------------

void MoveWithSwipe::OnStart() {
  PlayerMovementController& p = machine(player);
  // Dropping an earlier listener first keeps a repeated OnStart from steering the character twice
  // per finger update.
  Unsubscribe();
  engine::Ref<PlayerMovementController> self = player;
  // The callback captures a Ref to the controller rather than this state, and gives up quietly
  // once the controller is gone.
  listener_ = p.engine()->service<engine::Input>().on_finger_update(p, [self](const engine::Finger& finger) {
    if (!self) return;
    engine::Object& o = self->object();
    Vec3 local = o.local_position();
    // From x = 2.9, a delta of 20 pixels over 0.02 s adds 0.4, and the resulting 3.3 is held at a
    // swipeClamp of 3. swipeClamp must not be negative, because std::clamp needs its lower bound
    // at or below the upper one.
    local.x = std::clamp(local.x + finger.screen_delta().x * frame_seconds(*self), -self->swipeClamp,
                         self->swipeClamp);
    o.set_local_position(local);
  });
}

void MoveWithSwipe::Unsubscribe() {
  // An id of 0 means not subscribed, so OnStop and OnMachineDestroyed may both come here in either
  // order.
  if (listener_ == 0) return;
  // During teardown the controller or its engine can already be gone; the id is then simply
  // forgotten.
  if (player && player->engine())
    player->engine()->service<engine::Input>().remove_finger_listener(listener_);
  listener_ = 0;
}

// --- joystick walk ------------------------------------------------------------------------------

MoveWithJoystick::MoveWithJoystick(PlayerMovementController& machine)
    : player(machine), animator(machine.animator), joystick(machine.joystick) {}

void MoveWithJoystick::OnStart() { show_joystick(joystick, true); }
void MoveWithJoystick::OnUpdate() { walk(machine(player), animator, joystick); }
void MoveWithJoystick::OnStop() { show_joystick(joystick, false); }

MoveWithJoystickRB::MoveWithJoystickRB(PlayerMovementController& machine)
    : player(machine),
      animator(machine.animator),
      joystick(machine.joystick),
      rb(machine.rb),
      playerCollider(machine.playerCollider) {}

void MoveWithJoystickRB::OnStart() {
  show_joystick(joystick, true);
  need(rb, "rb").set_kinematic(false);
  need(playerCollider, "playerCollider").set_trigger(false);
}

void MoveWithJoystickRB::OnStop() {
  show_joystick(joystick, false);
  need(rb, "rb").set_kinematic(true);
  need(playerCollider, "playerCollider").set_trigger(true);
}

void MoveWithJoystickRB::OnPhysicsStep() {
  engine::Joystick& stick = need(joystick, "joystick");
  engine::Rigidbody& body = need(rb, "rb");
  float h = stick.horizontal(), v = stick.vertical();
  float s = machine(player).speed;
  // The body's own y velocity is kept so that falling continues. This is a velocity, so no frame
  // duration enters: stick 0.5 at speed 4 gives 2 units per second.
  body.set_velocity({h * s, body.velocity().y, v * s});
  set_speed_parameter(animator, h, v);
}

void MoveWithJoystickRB::OnUpdate() { walk(machine(player), animator, joystick); }

// --- floating -----------------------------------------------------------------------------------

FloatWithJoystick::FloatWithJoystick(PlayerMovementController& machine)
    : player(machine),
      animator(machine.animator),
      joystick(machine.joystick),
      rotationSpeed(machine.rotationSpeed) {}

void FloatWithJoystick::OnStart() { show_joystick(joystick, true); }
void FloatWithJoystick::OnStop() { show_joystick(joystick, false); }

void FloatWithJoystick::OnUpdate() {
  PlayerMovementController& p = machine(player);
  engine::Joystick& stick = need(joystick, "joystick");
  float h = stick.horizontal(), v = stick.vertical();
  float m = std::sqrt(h * h + v * v);
  // Set before the dead-zone return, so the animator also sees the stick come to rest.
  if (animator) animator->set_float("Speed", m);
  if (m < kDeadZone) return;

  // f + (d − 2f)·t blends f towards the stick d; past t = 0.5 the weight of f turns negative and the
  // facing would flip, so a large frame step settles on d instead.
  float dt = frame_seconds(p);
  // A frame of 0.02 s at rotationSpeed 5 gives t = 0.1, so the new direction is 0.8 f + 0.1 d;
  // facing +z with the stick at +x, that turns about 7 degrees. rotationSpeed is the copy taken
  // when the state was built.
  float t = std::clamp(dt * rotationSpeed, 0.0f, kMaxBlend);
  engine::Object& o = p.object();
  Vec3 f = o.forward();
  Vec3 d{h, 0, v};
  face(o, f + (d - f - f) * t);
  // forward() is read again after face(), so the glide follows the new facing, not yet the stick
  // itself.
  o.set_position(o.position() + o.forward() * (dt * p.speed * m));
}

// --- death --------------------------------------------------------------------------------------

Death::Death(PlayerMovementController& machine) : player(machine) {
  // The ragdoll is optional at this point; OnStart demands it only when dieWithRagdoll is set.
  if (machine.ragdoll) set_ragdoll_kinematic(*machine.ragdoll, true);
}

void Death::OnStart() {
  PlayerMovementController& p = machine(player);
  if (!p.dieWithRagdoll) {
    need(p.animator, "animator").set_trigger("Die");
    return;
  }
  engine::Object& ragdoll = need(p.ragdoll, "ragdoll");
  engine::Object& model = need(p.animator, "animator").object();
  // The character's own collider and body are taken out of play before the ragdoll's bodies are
  // released.
  need(p.playerCollider, "playerCollider").set_enabled(false);
  if (p.moveWithPhsyics) need(p.rb, "rb").set_kinematic(true);

  // The ragdoll takes over the model's pose, object by object in hierarchy order.
  std::vector<engine::Object*> from, to;
  flatten(model, from);
  flatten(ragdoll, to);
  std::size_t matched = std::min(from.size(), to.size());
  // World poses are written parent first, so moving a parent cannot disturb a child that has
  // already been placed. With 20 model objects and 18 in the ragdoll, the first 18 pairs are
  // copied.
  for (std::size_t k = 0; k < matched; ++k)
    to[k]->set_position_and_rotation(from[k]->position(), from[k]->rotation());
  if (from.size() != to.size())
    engine::log::warning("Death of '" + p.object().name() + "': the model '" + model.name() + "' has " +
                         std::to_string(from.size()) + " objects and the ragdoll '" + ragdoll.name() + "' " +
                         std::to_string(to.size()) + "; only the first " + std::to_string(matched) +
                         " took the pose");

  // The bodies are released last, so the simulation starts from the copied pose with the model
  // already hidden.
  ragdoll.set_active(true);
  model.set_active(false);
  set_ragdoll_kinematic(ragdoll, false);
}

void Death::OnStop() {
  PlayerMovementController& p = machine(player);
  // dieWithRagdoll and moveWithPhsyics are read again here, so they must keep their values while
  // Death lasts for this to undo what OnStart did.
  if (!p.dieWithRagdoll) {
    need(p.animator, "animator").set_trigger("Recover");
    return;
  }
  engine::Object& ragdoll = need(p.ragdoll, "ragdoll");
  need(p.playerCollider, "playerCollider").set_enabled(true);
  if (p.moveWithPhsyics) need(p.rb, "rb").set_kinematic(false);
  // Freezing the bodies again before hiding leaves the ragdoll ready to take a pose at the next
  // death.
  set_ragdoll_kinematic(ragdoll, true);
  ragdoll.set_active(false);
  need(p.animator, "animator").object().set_active(true);
}

}  // namespace Ravelio::Tools::Player
